/*
 * Checks the choice of plug-in folders: first the user's folder as a table of environment values,
 * then the system and user pair for a program with Plugins beside it, an installed one and one
 * whose place is unknown. Temporary folders stand for the program's surroundings where the disk
 * matters.
 */
#include "host/plugins/plugin_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

namespace {

TEST(UserPluginFolderTest, XdgDataHomeThenHomeThenNone) {
  struct Case {
    const char* xdg_data_home;
    const char* home;
    const char* folder;
  };
  // With "/" as the data folder the root's slash is trimmed to nothing, so the result starts with
  // one slash, not two.
  const Case cases[] = {
      {"/data", "/home/u", "/data/quelvar-player/Plugins"},
      {"/data/", "/home/u", "/data/quelvar-player/Plugins"},
      {"", "/home/u", "/home/u/.local/share/quelvar-player/Plugins"},
      {"", "/home/u/", "/home/u/.local/share/quelvar-player/Plugins"},
      // A relative XDG_DATA_HOME is to be ignored, as if unset.
      {"data", "/home/u", "/home/u/.local/share/quelvar-player/Plugins"},
      {"/", "", "/quelvar-player/Plugins"},
      {"", "/", "/.local/share/quelvar-player/Plugins"},
      {"", "", ""},
      {"", "home/u", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserPluginFolder(c.xdg_data_home, c.home), c.folder)
        << "XDG_DATA_HOME=" << c.xdg_data_home << " HOME=" << c.home;
  }
}

TEST(DefaultPluginPlacesTest, PluginsBesideTheProgramAreLoadedAloneWhereTheyAre) {
  testing_support::TempFolder temp("quelvar-places");
  ASSERT_TRUE(temp.ok());
  std::filesystem::create_directories(temp / "build/Plugins");
  // The slash after "build" is required, as "Plugins" is appended directly.
  const PluginPlaces places = DefaultPluginPlaces(temp / "build/", "/home/u/plugins");
  EXPECT_EQ(places.system_folder, temp / "build/Plugins");
  EXPECT_EQ(places.user_folder, "");
}

TEST(DefaultPluginPlacesTest, AnInstalledProgramHasTheSystemFolderAndTheUsers) {
  testing_support::TempFolder temp("quelvar-places");
  ASSERT_TRUE(temp.ok());
  // Only usr/bin is made, so no Plugins folder is found beside the program and the installed
  // layout is chosen.
  std::filesystem::create_directories(temp / "usr/bin");
  // The value is set by the build; the system folder expected below follows from it.
  EXPECT_STREQ(InstalledPluginsFromProgram(), "../lib/quelvar-player/Plugins");

  // Found from the program's place, whether the system folder is there or not.
  const PluginPlaces places = DefaultPluginPlaces(temp / "usr/bin/", "/home/u/plugins");
  EXPECT_EQ(places.system_folder, temp / "usr/lib/quelvar-player/Plugins");
  EXPECT_EQ(places.user_folder, "/home/u/plugins");

  // Without a user folder, the system's alone.
  EXPECT_EQ(DefaultPluginPlaces(temp / "usr/bin/", "").user_folder, "");
}

TEST(DefaultPluginPlacesTest, AnUnknownProgramFolderGivesPluginsInTheCurrentFolder) {
  // The user folder is dropped here although one was given.
  const PluginPlaces places = DefaultPluginPlaces("", "/home/u/plugins");
  EXPECT_EQ(places.system_folder, "./Plugins");
  EXPECT_EQ(places.user_folder, "");
}

}  // namespace
