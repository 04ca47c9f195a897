// The tag cache on its own, with a reader that counts its reads and tells
// each read apart, so an answer from a forgotten record shows.
#include "host/library/tag_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

class TagCacheUnitTest : public ::testing::Test {
 protected:
  // The artist is the name and the read's number: "name #n".
  TagCache cache_{[this](const std::string& path) {
    TrackInfo info;
    info.artist = path + " #" + std::to_string(++reads_);
    return info;
  }};
  int reads_ = 0;
};

TEST_F(TagCacheUnitTest, NamesAreComparedByteForByteInAnyOrder) {
  // Questions come in runs about one name and jump between names; a name
  // that is another's prefix, or differs only in case, is another file.
  const std::vector<std::string> names = {"/m/a.mp3", "/m/a.mp3", "/m/a.mp", "/m/a.mp3x", "/m/A.mp3",
                                          "/m/a.mp3", "/m/a.mp",  "/m/A.mp3", "/m/A.mp3"};
  const std::vector<std::string> expected = {"/m/a.mp3 #1", "/m/a.mp3 #1", "/m/a.mp #2",
                                             "/m/a.mp3x #3", "/m/A.mp3 #4", "/m/a.mp3 #1",
                                             "/m/a.mp #2",  "/m/A.mp3 #4", "/m/A.mp3 #4"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string copy = names[i];  // never the text the cache keeps
    EXPECT_EQ(cache_.Lookup(copy).artist, expected[i]) << i;
  }
  EXPECT_EQ(reads_, 4);
  EXPECT_EQ(cache_.size(), 4u);
}

TEST_F(TagCacheUnitTest, ClearForgetsTheLastAnswerToo) {
  EXPECT_EQ(cache_.Lookup("/m/a.mp3").artist, "/m/a.mp3 #1");
  cache_.Clear();
  EXPECT_FALSE(cache_.Contains("/m/a.mp3"));
  EXPECT_EQ(cache_.Lookup("/m/a.mp3").artist, "/m/a.mp3 #2");
  EXPECT_EQ(cache_.Lookup("/m/a.mp3").artist, "/m/a.mp3 #2");
}

// A playlist entry keeps its slot for as long as it lives; whenever the
// cache forgets, by Clear or by starting over when full, the slot must not
// answer from the forgotten record.
TEST_F(TagCacheUnitTest, ASlotHoldsUntilTheCacheForgets) {
  TagCache::Slot slot;
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #1");
  EXPECT_EQ(cache_.Lookup("/m/b.mp3").artist, "/m/b.mp3 #2");
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #1");
  EXPECT_EQ(reads_, 2);

  cache_.Clear();
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #3");
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #3");

  // Full: the name after the last one that fits starts the cache over.
  for (std::size_t i = cache_.size(); i < TagCache::kMaxFiles; ++i) cache_.Lookup(std::to_string(i));
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #3");
  const int reads_when_full = reads_;
  cache_.Lookup("one more");
  EXPECT_EQ(cache_.size(), 1u);
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #" + std::to_string(reads_when_full + 2));

  // A slot never used reads too.
  TagCache::Slot fresh;
  EXPECT_EQ(cache_.Lookup("/m/c.mp3", fresh).artist, "/m/c.mp3 #" + std::to_string(reads_when_full + 3));
}

}  // namespace
}  // namespace host
