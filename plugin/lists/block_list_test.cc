/*
 * Checks that BlockList treats names differing only in ASCII case as equal, keeps the spelling
 * added first and iterates in ascending order. Each test fills its own list; Names copies the
 * contents out, so one comparison covers entries, spelling and order together.
 */
#include "plugin/lists/block_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const BlockList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(BlockListTest, NamesMatchWithoutRegardToCaseAndKeepTheFirstSpelling) {
  BlockList list;
  list.Add("/Music/Song.mp3");
  EXPECT_TRUE(list.Contains("/music/song.MP3"));
  list.Add("/music/song.MP3");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"/Music/Song.mp3"}));
  // The whole name must match: a missing last letter or a trailing space makes it another name.
  EXPECT_FALSE(list.Contains("/Music/Song.mp"));
  EXPECT_FALSE(list.Contains("/Music/Song.mp3 "));
}

TEST(BlockListTest, ListsInAscendingOrderIgnoringCase) {
  BlockList list;
  for (const char* name : {"beta.mp3", "Alpha.mp3", "gamma.mp3", "ALPHA.mp3", "Beta2.mp3"}) {
    list.Add(name);
  }
  // ALPHA.mp3 equals Alpha.mp3 and is dropped. beta.mp3 precedes Beta2.mp3 because '.' (0x2E)
  // sorts before '2' (0x32).
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"Alpha.mp3", "beta.mp3", "Beta2.mp3", "gamma.mp3"}));
}

TEST(BlockListTest, OnlyAsciiLettersFold) {
  BlockList list;
  list.Add("/m/\xC3\x89t\xC3\xA9.mp3");  // Été
  // The capital is C3 89 and the small letter C3 A9: bytes outside ASCII compare exactly.
  EXPECT_FALSE(list.Contains("/m/\xC3\xA9t\xC3\xA9.mp3"));
  EXPECT_TRUE(list.Contains("/M/\xC3\x89T\xC3\xA9.MP3"));
}

TEST(BlockListTest, RemoveAndClear) {
  BlockList list;
  list.Add("a");
  list.Add("b");
  list.Add("c");
  EXPECT_FALSE(list.Remove("d"));
  EXPECT_EQ(list.Size(), 3u);
  EXPECT_TRUE(list.Remove("B"));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(list.Remove("b"));
  list.Clear();
  EXPECT_TRUE(list.Empty());
  // Usable again after clearing; the empty name is a name like any other.
  list.Add("");
  EXPECT_TRUE(list.Contains(""));
  EXPECT_EQ(list.Size(), 1u);
}

}  // namespace
