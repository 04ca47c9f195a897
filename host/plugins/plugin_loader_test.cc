/*
 * Runs the loader against real shared libraries, copied into a temporary folder under names each
 * test picks. The fixture plug-ins report init and quit as messages to a window, whose procedure
 * appends them to the running test's list through a global pointer. Refusals arrive through the
 * error sink, and the dynamic linker itself is asked whether a library is still loaded. The tests
 * hold these records against the loader's own list of plug-ins.
 */
#include "host/plugins/plugin_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_loop.h"
#include "platform/window.h"
#include "testing/temp_folder.h"
#include "tests/fixtures/fixture_plugin.h"

#ifndef QUELVAR_FIXTURE_PLUGIN_DIR
#error "QUELVAR_FIXTURE_PLUGIN_DIR must name the folder of the fixture plug-ins"
#endif

namespace fs = std::filesystem;

namespace {

// One entry call reported by a fixture plug-in.
struct Event {
  UINT message;
  WPARAM id;
  LPARAM instance;
};

// A window procedure is a plain function with no test object at hand, so SetUp points this at the
// running test's events_. It is null between tests, and RecordingProc then drops what it receives.
std::vector<Event>* g_events = nullptr;

LRESULT RecordingProc(HWND, UINT msg, WPARAM wparam, LPARAM lparam) {
  if ((msg == kFixtureInitMessage || msg == kFixtureQuitMessage) && g_events != nullptr) {
    g_events->push_back({msg, wparam, lparam});
  }
  return 0;
}

// RTLD_NOLOAD yields a handle only when the library is already in the process, so asking never
// loads it. A successful call still adds a reference; without the dlclose the library would stay
// loaded and later checks for unloading would fail.
bool IsLoaded(const fs::path& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

class PluginLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    folder_ = temp_.path_without_slash();
    g_events = &events_;
    window_ = platform::CreateWindow(RecordingProc);
  }

  // Runs after the test body has returned, so a loader local to that body has already unloaded its
  // libraries while the window still existed.
  void TearDown() override {
    g_events = nullptr;
    platform::DestroyWindow(window_);
  }

  // Copies a built fixture into the test's plug-in folder under name.
  fs::path AddFixture(const std::string& fixture, const std::string& name) {
    const fs::path to = folder_ / name;
    fs::copy_file(fs::path(QUELVAR_FIXTURE_PLUGIN_DIR) / (fixture + ".so"), to);
    return to;
  }

  // The sink captures this test object, so the loader must not outlive it. Returning the temporary
  // directly needs no copy or move, which the loader does not allow.
  PluginLoader MakeLoader() {
    return PluginLoader([this](const std::string& message) { errors_.push_back(message); });
  }

  platform::MessageLoop loop_;
  testing_support::TempFolder temp_{"quelvar-loader"};
  fs::path folder_;  // temp_'s path
  HWND window_ = nullptr;
  std::vector<Event> events_;
  std::vector<std::string> errors_;
};

TEST(PluginFileNameTest, OnlyGenPrefixAndSoSuffix) {
  // Most refused names miss by one detail: "gen_.so" has nothing between prefix and suffix,
  // "gen_x.so.1" goes on after the suffix, and two differ only in case.
  const std::pair<const char*, bool> cases[] = {
      {"gen_quelvar.so", true}, {"gen_x.so", true},   {"gen_.so", false},
      {"gen_x.so.1", false},    {"gen_x.SO", false},  {"Gen_x.so", false},
      {"quelvar.so", false},    {"gen_x.dll", false}, {"libgen_x.so", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(PluginLoader::IsPluginFileName(name), expected) << name;
  }
}

TEST_F(PluginLoaderTest, KeepsGoodPluginsInNameOrderAndRefusesTheRest) {
  // b is copied before a, so creation order cannot pass for name order.
  const fs::path b = AddFixture("gen_fixture_b", "gen_fixture_b.so");
  const fs::path a = AddFixture("gen_fixture_a", "gen_fixture_a.so");
  const fs::path old_version = AddFixture("gen_old_version", "gen_old_version.so");
  const fs::path no_export = AddFixture("gen_no_export", "gen_no_export.so");
  std::ofstream(folder_ / "gen_not_a_library.so") << "this is not a library\n";
  AddFixture("gen_fixture_a", "other.so");  // not a plug-in name: never opened
  // A folder with a matching name is passed over by the search, not refused, so it adds no
  // message: five candidate files give two kept and three refusals.
  fs::create_directory(folder_ / "gen_folder.so");

  PluginLoader loader = MakeLoader();
  EXPECT_EQ(loader.LoadFolder(folder_.string()), 2u);

  ASSERT_EQ(loader.plugins().size(), 2u);
  EXPECT_EQ(loader.plugins()[0].path, a.string());
  EXPECT_EQ(loader.plugins()[1].path, b.string());
  EXPECT_FALSE(IsLoaded(folder_ / "other.so"));

  // One clear line per refused file, in name order, and each one closed.
  ASSERT_EQ(errors_.size(), 3u);
  // Byte order puts "gen_no_export" before "gen_not_a_library", because '_' (0x5F) sorts below 't'
  // (0x74).
  EXPECT_NE(errors_[0].find("gen_no_export.so"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("does not export winampGetGeneralPurposePlugin"), std::string::npos)
      << errors_[0];
  EXPECT_NE(errors_[1].find("gen_not_a_library.so"), std::string::npos) << errors_[1];
  EXPECT_NE(errors_[1].find("not a loadable library"), std::string::npos) << errors_[1];
  EXPECT_NE(errors_[2].find("gen_old_version.so"), std::string::npos) << errors_[2];
  EXPECT_NE(errors_[2].find("version 0xf"), std::string::npos) << errors_[2];
  EXPECT_FALSE(IsLoaded(old_version));
  EXPECT_FALSE(IsLoaded(no_export));
  EXPECT_TRUE(IsLoaded(a));
  EXPECT_TRUE(IsLoaded(b));
}

TEST_F(PluginLoaderTest, InitInLoadOrderWithFieldsFilledQuitInReverseThenUnload) {
  const fs::path a = AddFixture("gen_fixture_a", "gen_fixture_a.so");
  const fs::path b = AddFixture("gen_fixture_b", "gen_fixture_b.so");
  PluginLoader loader = MakeLoader();
  ASSERT_EQ(loader.LoadFolder(folder_.string()), 2u);
  // This refers to the loader's own list, so it shows later changes; its elements are gone after
  // UnloadAll.
  const auto& plugins = loader.plugins();

  loader.InitAll(window_);
  // No message loop runs before this count: a sent message reaches RecordingProc before init
  // returns.
  ASSERT_EQ(events_.size(), 2u);
  // The fixtures send from init to hwndParent, so reaching this window proves
  // the field was filled before init; lParam carries hDllInstance.
  EXPECT_EQ(events_[0].message, kFixtureInitMessage);
  EXPECT_EQ(events_[0].id, 1u);
  EXPECT_EQ(events_[0].instance, reinterpret_cast<LPARAM>(plugins[0].handle));
  EXPECT_EQ(events_[1].message, kFixtureInitMessage);
  EXPECT_EQ(events_[1].id, 2u);
  EXPECT_EQ(events_[1].instance, reinterpret_cast<LPARAM>(plugins[1].handle));
  EXPECT_EQ(plugins[0].init_result, 0);
  // A nonzero result is only recorded. The plug-in stays in the list and still counts as
  // initialised.
  EXPECT_EQ(plugins[1].init_result, 1);

  // A second InitAll starts nobody twice.
  loader.InitAll(window_);
  EXPECT_EQ(events_.size(), 2u);

  // quit also reaches the plug-in whose init returned 1.
  loader.QuitAll();
  ASSERT_EQ(events_.size(), 4u);
  EXPECT_EQ(events_[2].message, kFixtureQuitMessage);
  EXPECT_EQ(events_[2].id, 2u);
  EXPECT_EQ(events_[3].message, kFixtureQuitMessage);
  EXPECT_EQ(events_[3].id, 1u);
  // A repeated QuitAll finds nobody left to quit, so the total stays at two inits plus two quits.
  loader.QuitAll();
  EXPECT_EQ(events_.size(), 4u);

  loader.UnloadAll();
  EXPECT_TRUE(loader.plugins().empty());
  EXPECT_FALSE(IsLoaded(a));
  EXPECT_FALSE(IsLoaded(b));
}

TEST_F(PluginLoaderTest, TheSameLibraryUnderASecondNameIsRefused) {
  const fs::path a = AddFixture("gen_fixture_a", "gen_fixture_a.so");
  // The link sorts after the real file, so the real one is loaded first and the link is the one
  // refused.
  fs::create_symlink(a, folder_ / "gen_fixture_z.so");
  PluginLoader loader = MakeLoader();
  EXPECT_EQ(loader.LoadFolder(folder_.string()), 1u);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("gen_fixture_z.so"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("already loaded"), std::string::npos) << errors_[0];
  // The refusal dropped only its own reference.
  EXPECT_TRUE(IsLoaded(a));
  loader.InitAll(window_);
  EXPECT_EQ(events_.size(), 1u);
}

TEST_F(PluginLoaderTest, MissingFolderIsReportedAndLoadsNothing) {
  PluginLoader loader = MakeLoader();
  EXPECT_EQ(loader.LoadFolder((folder_ / "missing").string()), 0u);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("cannot read plug-in folder"), std::string::npos) << errors_[0];
  EXPECT_TRUE(loader.plugins().empty());
}

TEST_F(PluginLoaderTest, DestructorUnloads) {
  const fs::path a = AddFixture("gen_fixture_a", "gen_fixture_a.so");
  {
    // The inner block ends the loader's life before the last check, with no explicit UnloadAll.
    PluginLoader loader = MakeLoader();
    ASSERT_TRUE(loader.Load(a.string()));
    EXPECT_TRUE(IsLoaded(a));
  }
  EXPECT_FALSE(IsLoaded(a));
}

}  // namespace
