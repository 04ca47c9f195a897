// The tag cache on its own, with a reader that counts its reads and tells
// each read apart, so an answer from a forgotten record shows.
#include "host/tag_cache.h"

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

}  // namespace
}  // namespace host
