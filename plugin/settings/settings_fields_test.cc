#include "plugin/settings/settings_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "plugin/settings/settings.h"
#include "testing/temp_folder.h"

namespace {

// A row added for a new setting must not reuse a name or a key: the file
// would then hold one value for two settings, or the form send two values
// under one name.
TEST(SettingsFieldsTest, NamesAndKeysAreUniqueAndEveryFormRowIsInTheTable) {
  std::set<std::string> names;
  std::set<std::string> keys;
  for (const SettingsField& field : SettingsFields()) {
    if (field.form_name != nullptr) {
      EXPECT_TRUE(names.insert(field.form_name).second) << field.form_name;
    }
    if (field.file_key != nullptr) {
      EXPECT_TRUE(keys.insert(field.file_key).second) << field.file_key;
    }
  }
  ASSERT_EQ(FormFields().size(), names.size());
  for (const SettingsField* field : FormFields()) {
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(FindFormField(field->form_name), field);
  }
  EXPECT_EQ(FindFormField("szUserName"), nullptr);  // the account is not on the form
}

class PathPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    settings_.file.SetDirectory(folder_.path());
    std::filesystem::create_directory(folder_.path() + "Quelvar_HTML");
  }

  const SettingsField& Row(const char* name) { return *FindFormField(name); }

  testing_support::TempFolder folder_{"quelvar-fields"};
  Settings settings_;
};

// The web may name only files of the setting's kind inside the plug-in's
// folder; the local dialog may name any file. An empty path is the default
// for both.
TEST_F(PathPolicyTest, TheCallerChoosesWhichPathsMaySet) {
  const std::string inside_css = folder_.path() + "Quelvar_HTML/dark.css";
  const struct {
    const char* row;
    std::string path;
    PathPolicy policy;
    bool applied;
    std::string stored;
  } cases[] = {
      {"szStylesheet", inside_css, PathPolicy::kConfined, true, inside_css},
      {"szStylesheet", "/srv/web/style.css", PathPolicy::kConfined, false, "<unchanged>"},
      {"szStylesheet", "/srv/web/style.css", PathPolicy::kAnywhere, true, "/srv/web/style.css"},
      {"szStylesheet", folder_.path() + "gen_quelvar.dat", PathPolicy::kConfined, false,
       "<unchanged>"},
      {"szStylesheet", "", PathPolicy::kConfined, true,
       folder_.path() + "Quelvar_HTML/stylesheet.css"},
      {"szLogFile", folder_.path() + "requests.log", PathPolicy::kConfined, true,
       folder_.path() + "requests.log"},
      {"szLogFile", folder_.path() + "requests.css", PathPolicy::kConfined, false, "<unchanged>"},
      {"szLogFile", "/var/log/quelvar.txt", PathPolicy::kAnywhere, true, "/var/log/quelvar.txt"},
      {"szLogFile", "", PathPolicy::kAnywhere, true, folder_.path() + "Quelvar_Logfile.txt"},
  };
  for (const auto& c : cases) {
    const SettingsField& row = Row(c.row);
    row.set_text(settings_, "<unchanged>");
    EXPECT_EQ(ApplyField(settings_, row, c.path, c.policy), c.applied) << c.row << " " << c.path;
    EXPECT_EQ(std::string(row.get_text(settings_)), c.stored) << c.row << " " << c.path;
  }
}

}  // namespace
