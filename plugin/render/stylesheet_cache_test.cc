#include "plugin/render/stylesheet_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testing/file_contents.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test starts from files written an hour ago, whose copies the cache
// keeps, and checks that every kind of change shows on the next call.
class StylesheetCacheTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return folder_ / name; }
  // Writes bytes to the file named name and dates its mtime an hour back.
  void WriteSettled(const char* name, std::string_view bytes) {
    ASSERT_TRUE(testing_support::WriteFile(Path(name), bytes));
    fs::last_write_time(Path(name), fs::file_time_type::clock::now() - 1h);
  }
  std::string Contents(const char* name) {
    return std::string(cache_.Contents(Path(name).c_str()));
  }

  testing_support::TempFolder folder_{"quelvar-stylesheet"};
  StylesheetCache cache_;
};

TEST_F(StylesheetCacheTest, KeptCopyIsCutAtEachChunksFirstNulLikeAFreshOne) {
  // 1,200 bytes read as 511, 511 and 178, with a NUL in the first and the
  // last chunk: each loses the rest of its own chunk only, kept or not.
  std::string css;
  for (int i = 0; i < 1200; ++i) css.push_back(static_cast<char>('a' + i % 26));
  css[10] = '\0';
  css[1100] = '\0';
  const std::string cut = css.substr(0, 10) + css.substr(511, 511) + css.substr(1022, 1100 - 1022);
  WriteSettled("nul.css", css);
  EXPECT_EQ(Contents("nul.css"), cut);
  EXPECT_EQ(Contents("nul.css"), cut);
}

TEST_F(StylesheetCacheTest, EditedReplacedOrDeletedFilesShowOnTheNextCall) {
  WriteSettled("style.css", "p { margin: 0; }\n");
  EXPECT_EQ(Contents("style.css"), "p { margin: 0; }\n");
  EXPECT_EQ(Contents("style.css"), "p { margin: 0; }\n");

  // Edited in place at the same size, then again at once: each edit shows,
  // the second although the file's coarse mtime may not have moved.
  ASSERT_TRUE(platform::OverwriteFile(Path("style.css").c_str(), "p { margin: 1; }\n"));
  EXPECT_EQ(Contents("style.css"), "p { margin: 1; }\n");
  ASSERT_TRUE(platform::OverwriteFile(Path("style.css").c_str(), "p { margin: 2; }\n"));
  EXPECT_EQ(Contents("style.css"), "p { margin: 2; }\n");

  // Replaced by another file of the same size and age renamed over it.
  WriteSettled("style.css", "p { margin: 3; }\n");
  EXPECT_EQ(Contents("style.css"), "p { margin: 3; }\n");
  WriteSettled("other.css", "p { margin: 4; }\n");
  fs::last_write_time(Path("other.css"), fs::last_write_time(Path("style.css")));
  fs::rename(Path("other.css"), Path("style.css"));
  EXPECT_EQ(Contents("style.css"), "p { margin: 4; }\n");

  // Deleted: nothing; created again: the new file.
  EXPECT_EQ(Contents("style.css"), "p { margin: 4; }\n");
  fs::remove(Path("style.css"));
  EXPECT_EQ(Contents("style.css"), "");
  WriteSettled("style.css", "p { margin: 5; }\n");
  EXPECT_EQ(Contents("style.css"), "p { margin: 5; }\n");
}

TEST_F(StylesheetCacheTest, AnotherPathGivesThatFile) {
  WriteSettled("a.css", "a { color: red; }\n");
  WriteSettled("b.css", "b { color: red; }\n");
  EXPECT_EQ(Contents("a.css"), "a { color: red; }\n");
  EXPECT_EQ(Contents("b.css"), "b { color: red; }\n");
  EXPECT_EQ(Contents("a.css"), "a { color: red; }\n");
  EXPECT_EQ(Contents("missing.css"), "");
  EXPECT_EQ(cache_.Contents(nullptr), "");
  // Only a regular file: a device that never ends gives nothing at once.
  EXPECT_EQ(cache_.Contents("/dev/zero"), "");
  EXPECT_EQ(cache_.Contents(folder_.path().c_str()), "");
  EXPECT_EQ(Contents("a.css"), "a { color: red; }\n");
}

// Confined to a folder (a path set over the web), the file opened must be a
// regular ".css" file inside it, judged at each read on the file's resolved
// name: a link swapped in, whether to a file outside or to another kind of
// file inside, gives nothing, and swapping back gives the file again.
TEST_F(StylesheetCacheTest, ConfinedReadsFollowTheFileTheLinkNamesNow) {
  testing_support::TempFolder outside{"quelvar-stylesheet-outside"};
  const std::string secret = outside.path() + "secret.css";
  ASSERT_TRUE(testing_support::WriteFile(secret, "secret"));
  fs::last_write_time(secret, fs::file_time_type::clock::now() - 1h);
  WriteSettled("real.css", "p { margin: 0; }\n");
  WriteSettled("notes.txt", "notes");
  const std::string folder = folder_.path();
  const auto confined = [&](const char* name) {
    return std::string(cache_.Contents(Path(name).c_str(), folder));
  };

  fs::create_symlink(Path("real.css"), Path("style.css"));
  EXPECT_EQ(confined("style.css"), "p { margin: 0; }\n");
  EXPECT_EQ(confined("style.css"), "p { margin: 0; }\n");  // kept
  fs::remove(Path("style.css"));
  fs::create_symlink(secret, Path("style.css"));
  EXPECT_EQ(confined("style.css"), "");
  EXPECT_EQ(Contents("style.css"), "secret");  // unconfined: the dialog's path
  EXPECT_EQ(confined("style.css"), "");
  fs::remove(Path("style.css"));
  fs::create_symlink(Path("notes.txt"), Path("style.css"));
  EXPECT_EQ(confined("style.css"), "");
  fs::remove(Path("style.css"));
  fs::create_symlink(Path("real.css"), Path("style.css"));
  EXPECT_EQ(confined("style.css"), "p { margin: 0; }\n");
  // A hard link in its place shares the outside file's contents and names
  // only itself: it gives nothing either (the dialog's path still reads it).
  fs::remove(Path("style.css"));
  fs::create_hard_link(secret, Path("style.css"));
  EXPECT_EQ(confined("style.css"), "");
  EXPECT_EQ(Contents("style.css"), "secret");
  // A folder of another name holds nothing of this one.
  EXPECT_EQ(std::string(cache_.Contents(Path("real.css").c_str(), outside.path())), "");
}

}  // namespace
