#include "plugin/commands/load_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testing/temp_folder.h"

namespace {

TEST(DecodeLoadName, DecodesOnlyPercentTwentyToASpace) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"D:\\Music\\My%20Song.mp3", "D:\\Music\\My Song.mp3"},
      {"D:\\Music\\A%41.mp3", "D:\\Music\\A%41.mp3"},
      {"a+b", "a+b"},
      {"%20%20", "  "},
      {"x%20", "x "},
      {"%%20", "% "},
      {"%2%20", "%2 "},
      {"50%", "50%"},
      {"%2", "%2"},
      {"%2a", "%2a"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeLoadName(c.in), c.out) << c.in;
}

// Runs the test with the working folder changed, so relative names and a
// bare drive name are looked up in a folder the test controls.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& path) {
    if (getcwd(old_, sizeof old_) == nullptr) old_[0] = '\0';
    ok_ = chdir(path.c_str()) == 0;
  }
  ~WorkingFolder() {
    if (old_[0] != '\0' && chdir(old_) != 0) ADD_FAILURE() << "could not restore " << old_;
  }
  bool ok() const { return ok_; }

 private:
  char old_[4096];
  bool ok_ = false;
};

TEST(IsLoadableName, NeedsAnExistingFileOrFolderWithoutWildcards) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.path();
  for (const char* name : {"song.mp3", "C:", "a?b.mp3", "a*b.mp3"}) {
    std::ofstream(dir + name) << "x";
  }
  WorkingFolder here(dir);
  ASSERT_TRUE(here.ok());
  EXPECT_TRUE(IsLoadableName(dir + "song.mp3"));
  EXPECT_TRUE(IsLoadableName("song.mp3"));
  EXPECT_TRUE(IsLoadableName(dir));
  EXPECT_FALSE(IsLoadableName(dir + "missing.mp3"));
  EXPECT_FALSE(IsLoadableName(""));
  // Wildcards and a bare drive are refused even when such a file exists.
  EXPECT_FALSE(IsLoadableName(dir + "a?b.mp3"));
  EXPECT_FALSE(IsLoadableName(dir + "a*b.mp3"));
  EXPECT_FALSE(IsLoadableName(dir + "*.mp3"));
  EXPECT_FALSE(IsLoadableName("C:"));
}

}  // namespace
