#include "plugin/settings/web_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

namespace {

TEST(PathIsInsideFolder, ResolvesBeforeComparing) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.path();
  std::filesystem::create_directory(dir + "sub");
  EXPECT_TRUE(PathIsInsideFolder(dir + "a.css", dir));
  EXPECT_TRUE(PathIsInsideFolder(dir + "sub/../a.css", dir));
  EXPECT_TRUE(PathIsInsideFolder(dir + "a.css", dir.substr(0, dir.size() - 1)));
  EXPECT_FALSE(PathIsInsideFolder(dir, dir));
  EXPECT_FALSE(PathIsInsideFolder(dir + "../a.css", dir));
  // A sibling whose name starts with the folder's name is not inside it.
  EXPECT_FALSE(PathIsInsideFolder(dir.substr(0, dir.size() - 1) + "x/a.css", dir));
  EXPECT_FALSE(PathIsInsideFolder("/etc/passwd", dir));
  EXPECT_FALSE(PathIsInsideFolder(dir + "a.css", ""));
}
TEST(WebPathNamesKind, JudgesTheNameThePathResolvesTo) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.path();
  std::filesystem::create_symlink(dir + "real.CSS", dir + "link.txt");
  std::filesystem::create_symlink("/etc/passwd", dir + "out.css");
  EXPECT_TRUE(WebPathNamesKind(dir + "a.css", dir, kStylesheetSuffixes));
  EXPECT_TRUE(WebPathNamesKind(dir + "link.txt", dir, kStylesheetSuffixes));
  EXPECT_FALSE(WebPathNamesKind(dir + "link.txt", dir, kLogSuffixes));
  EXPECT_FALSE(WebPathNamesKind(dir + "out.css", dir, kStylesheetSuffixes));
  EXPECT_FALSE(WebPathNamesKind(dir + ".css", dir, kStylesheetSuffixes));
  EXPECT_TRUE(WebPathNamesKind(dir + "x.Log", dir, kLogSuffixes));
  EXPECT_FALSE(WebPathNamesKind(dir + "gen_quelvar.dat", dir, kLogSuffixes));
}

}  // namespace
