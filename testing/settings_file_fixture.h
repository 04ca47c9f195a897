// Test-only: the plug-in's settings file in a private folder, for the tests
// of every settings group that loads and saves its keys there. The file is
// read back by the tests' own reader (whole text) or by the profile reader
// (one key, as the plug-in itself would read it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "plugin/settings/ini_store.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/settings/settings_fields.h"
#include "testing/file_contents.h"
#include "testing/temp_folder.h"

namespace settings_test {

class SettingsFileTest : public ::testing::Test {
 protected:
  // A test that overrides SetUp calls this one first.
  void SetUp() override { ASSERT_TRUE(folder_.ok()) << "no temporary folder for the settings"; }

  // The private folder, ending with '/'; it starts empty.
  const std::string& folder() const { return folder_.path(); }
  // The settings file in it (which no test has made yet at the start).
  std::string Path() const { return folder_ / PluginState::kSettingsFileName; }

  // Points a settings file (or the settings holding one) at the file.
  void Point(IniStore& store) const {
    store.SetDirectory(folder());
    store.SetFileName(PluginState::kSettingsFileName);
  }
  void Point(Settings& settings) const { Point(settings.file); }

  // The whole text of the file at path (of the settings file when none is
  // named), or "<none>" when it cannot be read.
  static std::string FileText(const std::string& path) {
    return testing_support::ReadFile(path, "<none>");
  }
  std::string FileText() const { return FileText(Path()); }

  // Replaces the settings file's text with text.
  void WriteFileText(const std::string& text) const {
    ASSERT_TRUE(testing_support::WriteFile(Path(), text)) << Path();
  }
  // Replaces the settings file with the plug-in's section holding lines
  // ("KEY=value\n" each).
  void WriteSection(const std::string& lines) const {
    // Appended piece by piece: joining with + trips gcc 12's false -Wrestrict
    // at -O3.
    std::string text = "[";
    text.append(IniStore::kSection).append("]\n").append(lines);
    WriteFileText(text);
  }

  // The key's value in the plug-in's section as the profile reader reads it,
  // or "<missing>".
  std::string Value(const char* key) const {
    char out[kValueCapacity];
    platform::GetPrivateProfileString(IniStore::kSection, key, "<missing>", out, sizeof out,
                                      Path().c_str());
    return out;
  }

 private:
  // Room for the longest value a test stores and reads back.
  static constexpr std::size_t kValueCapacity = 300;

  testing_support::TempFolder folder_{"quelvar-settings"};
};

}  // namespace settings_test
