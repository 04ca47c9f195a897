/*
 * Checks the two decoders with tables of text, and the existence check and the resolver against
 * real files in a temporary folder. The resolver's cases depend on which of those files exist,
 * because the same text can yield two names. Relative names are tested by changing the working
 * folder of the whole process for the length of one test.
 */
#include "plugin/commands/load_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testing/temp_folder.h"

namespace {

// A percent sign that starts no "%20" is kept and the scan moves on by one character, so "%%20"
// gives "% " and "%2%20" gives "%2 ".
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

// The output is not decoded again: in "%%41" the first sign is kept, %41 becomes "A", and the
// result stays "%A".
TEST(DecodeEveryEscape, DecodesEachTwoDigitEscapeToItsByte) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%2Fmusic%2FBj%C3%B6rk%20x.mp3", "/music/Bj\xC3\xB6rk x.mp3"},
      {"%e2%82%ac", "\xE2\x82\xAC"},
      {"a+b", "a+b"},
      {"%%41", "%A"},
      {"%4", "%4"},
      {"%G1", "%G1"},
      {"50%", "50%"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEveryEscape(c.in), c.out) << c.in;
}

// Runs the test with the working folder changed, so relative names and a
// bare drive name are looked up in a folder the test controls.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& path) {
    // An empty old_ tells the destructor that there is no folder to return to.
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
  // Declared after folder and therefore destroyed first, so the process leaves the temporary
  // folder before TempFolder's destructor runs.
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
  // Given without the folder, since the drive rule applies only to a name of exactly two
  // characters.
  EXPECT_FALSE(IsLoadableName("C:"));
}

// The narrow decoding wins when its name exists; the full one is the
// fallback, held to the same rules.
TEST(ResolveLoadName, TheNameAsWrittenFirstThenTheFullyDecodedOne) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.path();
  // "A%41.mp3" decodes in full to "AA.mp3". Both exist, so the first case below proves that the
  // narrow name wins.
  for (const char* name : {"A%41.mp3", "AA.mp3", "Bj\xC3\xB6rk.mp3", "B\xC3\xB6.mp3", "a*b.mp3"}) {
    std::ofstream(dir + name) << "x";
  }
  std::ofstream(dir + "only A.mp3") << "x";
  // "only%20%41.mp3" first becomes "only %41.mp3", which does not exist, so the full decoding is
  // tried. "a%2Ab.mp3" decodes to an existing file but holds a wildcard. The "%00" case would name
  // an existing file if it were cut at the NUL.
  const struct {
    std::string in;
    std::string out;  // empty: refused
  } cases[] = {
      {dir + "A%41.mp3", dir + "A%41.mp3"},
      {dir + "Bj%C3%B6rk.mp3", dir + "Bj\xC3\xB6rk.mp3"},
      {dir + "B%c3%b6.mp3", dir + "B\xC3\xB6.mp3"},
      {dir + "only%20%41.mp3", dir + "only A.mp3"},
      {dir + "a%2Ab.mp3", ""},
      {dir + "Bj%C3%B6rk.mp3%00.txt", ""},
      {dir + "Missing%C3%B6.mp3", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveLoadName(c.in), c.out) << c.in;
}

}  // namespace
