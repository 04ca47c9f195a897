/*
 * Runs PluginPathsToLoad on real folders and links in a temporary tree, then checks both the
 * returned paths and what was left on disk. Each test starts from the same system folder and no
 * user folder, may arrange the user's side, and asks for the paths while reported errors gather in
 * errors_. The fixture plug-ins are real libraries copied in, because the last test loads one
 * through its link.
 */
#include "host/plugins/plugin_links.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/module.h"
#include "sdk/plugin_abi.h"
#include "testing/temp_folder.h"

#ifndef QUELVAR_FIXTURE_PLUGIN_DIR
#error "QUELVAR_FIXTURE_PLUGIN_DIR must name the folder of the fixture plug-ins"
#endif

namespace fs = std::filesystem;

namespace {

// A system plug-in folder as a package installs it (two plug-ins, a folder
// of one of them, a plain file) and a user folder not made yet.
class PluginLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    fs::create_directories(system_ / "Quelvar_HTML");
    std::ofstream(system_ / "Quelvar_HTML/stylesheet.css") << "body {}\n";
    std::ofstream(system_ / "README") << "not a plug-in\n";
    CopyFixture("gen_fixture_a", system_ / "gen_fixture_a.so");
    CopyFixture("gen_fixture_b", system_ / "gen_fixture_b.so");
  }

  static void CopyFixture(const std::string& fixture, const fs::path& to) {
    fs::copy_file(fs::path(QUELVAR_FIXTURE_PLUGIN_DIR) / (fixture + ".so"), to);
  }

  std::vector<std::string> Paths() {
    return PluginPathsToLoad({system_.string(), user_.string()},
                             [this](const std::string& message) { errors_.push_back(message); });
  }

  std::vector<std::string> SystemEntries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(system_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before system_ and user_, whose initialisers use it, and so destroyed after them.
  testing_support::TempFolder temp_{"quelvar-links"};
  fs::path system_ = temp_ / "usr/lib/quelvar-player/Plugins";
  fs::path user_ = temp_ / "home/.local/share/quelvar-player/Plugins";
  std::vector<std::string> errors_;
};

TEST_F(PluginLinksTest, WithoutAUserFolderTheSystemsPluginsLoadWhereTheyAre) {
  const std::vector<std::string> paths = PluginPathsToLoad(
      {system_.string(), ""}, [this](const std::string& m) { errors_.push_back(m); });
  EXPECT_EQ(paths, (std::vector<std::string>{(system_ / "gen_fixture_a.so").string(),
                                             (system_ / "gen_fixture_b.so").string()}));
  // An empty user folder makes the function return before it creates anything, so no part of
  // user_'s path exists, not even home.
  EXPECT_FALSE(fs::exists(temp_ / "home"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PluginLinksTest, SystemPluginsAreLinkedIntoANewUserFolderWithTheirFolders) {
  const std::vector<std::string> before = SystemEntries();
  EXPECT_EQ(Paths(), (std::vector<std::string>{(user_ / "gen_fixture_a.so").string(),
                                               (user_ / "gen_fixture_b.so").string()}));
  EXPECT_TRUE(errors_.empty());
  // The two plug-ins are linked one by one as they are entered, Quelvar_HTML by LinkFolders
  // afterwards.
  for (const char* name : {"gen_fixture_a.so", "gen_fixture_b.so", "Quelvar_HTML"}) {
    ASSERT_TRUE(fs::is_symlink(user_ / name)) << name;
    EXPECT_EQ(fs::read_symlink(user_ / name), system_ / name) << name;
  }
  // README is neither a gen_ library nor a folder, so nothing links it; symlink_status would
  // reveal even a broken link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(user_ / "README")));
  EXPECT_TRUE(fs::exists(user_ / "Quelvar_HTML/stylesheet.css"));
  EXPECT_EQ(SystemEntries(), before);

  // The next start finds the links made and loads them again, unchanged.
  EXPECT_EQ(Paths().size(), 2u);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(fs::read_symlink(user_ / "gen_fixture_a.so"), system_ / "gen_fixture_a.so");
}

TEST_F(PluginLinksTest, TheUsersOwnFilesWinAndStay) {
  fs::create_directories(user_ / "Quelvar_HTML");
  CopyFixture("gen_fixture_b", user_ / "gen_fixture_a.so");  // another plug-in under a's name
  CopyFixture("gen_fixture_a", user_ / "gen_mine.so");

  // The user's gen_fixture_a.so holds the other fixture, so it is not the same file as the
  // system's and wins by its name alone. The missing b still gets a link, which sets LinkFolders
  // going; that meets the user's own Quelvar_HTML and passes over it without an error.
  EXPECT_EQ(Paths(), (std::vector<std::string>{(user_ / "gen_fixture_a.so").string(),
                                               (user_ / "gen_fixture_b.so").string(),
                                               (user_ / "gen_mine.so").string()}));
  EXPECT_FALSE(fs::is_symlink(user_ / "gen_fixture_a.so"));
  EXPECT_TRUE(fs::is_symlink(user_ / "gen_fixture_b.so"));
  // The user's own folder of that name is not replaced by a link.
  EXPECT_FALSE(fs::is_symlink(user_ / "Quelvar_HTML"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PluginLinksTest, ALinkLeadingNowhereIsReplacedAndAnythingElseIsKept) {
  fs::create_directories(user_);
  fs::create_symlink(temp_ / "gone/gen_fixture_a.so", user_ / "gen_fixture_a.so");
  fs::create_symlink(temp_ / "gone/Quelvar_HTML", user_ / "Quelvar_HTML");
  // Not a plug-in file (a folder), but in the way of the link to b.
  fs::create_directories(user_ / "gen_fixture_b.so");

  const std::vector<std::string> paths = Paths();
  // The folder named gen_fixture_b.so is not a regular file, so FindPlugins leaves it out and
  // EnsureLink then finds the place taken: b loads from the system folder.
  EXPECT_EQ(paths, (std::vector<std::string>{(user_ / "gen_fixture_a.so").string(),
                                             (system_ / "gen_fixture_b.so").string()}));
  EXPECT_EQ(fs::read_symlink(user_ / "gen_fixture_a.so"), system_ / "gen_fixture_a.so");
  // The link for a succeeded, so the folders were linked as well, and EnsureLink replaced the one
  // leading nowhere.
  EXPECT_EQ(fs::read_symlink(user_ / "Quelvar_HTML"), system_ / "Quelvar_HTML");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(user_ / "gen_fixture_b.so")));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("is there already; loading " + (system_ / "gen_fixture_b.so").string() +
                            " where it is"),
            std::string::npos)
      << errors_[0];
}

TEST_F(PluginLinksTest, AUserFolderThatCannotBeMadeLeavesThePluginsWhereTheyAre) {
  fs::create_directories(temp_ / "home");
  // A plain file in the middle of the path makes create_directories fail for whoever runs the
  // test, whereas root would get past mere permissions.
  std::ofstream(temp_ / "home/.local") << "a file where a folder should be\n";
  EXPECT_EQ(Paths(), (std::vector<std::string>{(system_ / "gen_fixture_a.so").string(),
                                               (system_ / "gen_fixture_b.so").string()}));
  // One message for each plug-in: the folder is tried again for the second because the first try
  // failed.
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_NE(errors_[0].find("cannot make " + user_.string()), std::string::npos) << errors_[0];
}

TEST_F(PluginLinksTest, AnUnreadableSystemFolderIsToldAndTheUsersPluginsStillLoad) {
  fs::create_directories(user_);
  CopyFixture("gen_fixture_a", user_ / "gen_mine.so");
  const std::vector<std::string> paths =
      PluginPathsToLoad({temp_ / "missing", user_.string()},
                        [this](const std::string& message) { errors_.push_back(message); });
  // opendir fails on the missing folder, which yields an error and an empty system list; the
  // user's files are entered as usual.
  EXPECT_EQ(paths, std::vector<std::string>{(user_ / "gen_mine.so").string()});
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("cannot read plug-in folder"), std::string::npos) << errors_[0];
}

// A plug-in finds its folder from the path it was loaded by: through the
// link, the module's folder is the link's, so its settings land there.
TEST_F(PluginLinksTest, APluginLoadedThroughTheLinkSeesTheLinksFolderAsItsOwn) {
  const std::vector<std::string> paths = Paths();
  ASSERT_EQ(paths.size(), 2u);
  // loader closes its libraries when destroyed, so it has to live past the last use of entry.
  PluginLoader loader([this](const std::string& message) { errors_.push_back(message); });
  ASSERT_TRUE(loader.Load(paths[0]));
  // dlsym gives an address inside the loaded library, from which ModulePath and ModuleFolder tell
  // the file it came from.
  void* entry = dlsym(loader.plugins()[0].handle, kGeneralPurposePluginExport);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(platform::ModulePath(entry), (user_ / "gen_fixture_a.so").string());
  EXPECT_EQ(platform::ModuleFolder(entry), user_.string() + "/");
}

}  // namespace
