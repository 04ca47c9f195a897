#include "plugin/commands/settings_command.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file.h"
#include "platform/profile.h"
#include "plugin/commands/command_test_support.h"
#include "testing/temp_folder.h"

namespace {

using command_test::CommandTest;
using command_test::Page;

constexpr const char* kChanged = "The Settings Have Successfully Been Changed";

// Form encoding of a value, every byte but letters and digits escaped.
std::string FormEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

class SettingsCommandTest : public CommandTest {
 protected:
  SettingsCommandTest() {
    outside_ = std::filesystem::temp_directory_path().string() + "/quelvar-outside.css";
    std::filesystem::create_directory(folder.path() + "Quelvar_HTML");
    std::filesystem::create_symlink(std::filesystem::temp_directory_path(), folder.path() + "link");
    // A stylesheet name that leads to the settings file.
    std::filesystem::create_symlink(state.FilePath(), folder.path() + "settings.css");
  }

  // Every setting away from what an edit with no fields gives, so each case
  // shows what its request changed.
  void SetAwayFromDefaults() {
    state.bIsPluginEnabled = false;
    state.SetPort(1234);
    state.nResponseFormat = 1;
    state.nTimeFormat = 1;
    state.SetStylesheet(folder.path() + "old.css");
    state.SetLogFile(folder.path() + "old.log");
    state.SetExtendedFormat("$song_title$");
    state.bRequireLogin = true;
    state.bLogEnabled = true;
    state.bLoginSaved = true;
    state.bClearQueue = true;
    state.bClearBlock = true;
    state.bPermBlock = true;
    for (CommandEntry& entry : state.commands) entry.enabled = true;
  }

  int FileInt(const char* key) {
    return platform::GetPrivateProfileInt(IniStore::kSection, key, -99, state.FilePath().c_str());
  }

  std::string outside_;
};

TEST_F(SettingsCommandTest, EditWithOnlyTheEditFieldAppliesEveryEmptyField) {
  SetAwayFromDefaults();
  state.songQueue.Enqueue(4);
  state.blockList.Add("/music/song1.mp3");
  Page page = Run("settings&edit=Edit");
  EXPECT_EQ(page.kind, "message");  // the new format, HTML, already applies
  EXPECT_EQ(page.message, kChanged);

  EXPECT_TRUE(state.bIsPluginEnabled);
  EXPECT_EQ(state.nPortNum, 0);
  EXPECT_EQ(state.addrListen.sin_port, 0);
  EXPECT_EQ(state.nResponseFormat, 0);
  EXPECT_EQ(state.nTimeFormat, 0);
  EXPECT_EQ(std::string(state.szStylesheet), folder.path() + "Quelvar_HTML/stylesheet.css");
  EXPECT_EQ(std::string(state.szLogFile), folder.path() + "Quelvar_Logfile.txt");
  EXPECT_STREQ(state.szExtendedFormat, "$playlist_id$$song_artist$$song_title$$song_album$");
  EXPECT_FALSE(state.bRequireLogin);
  EXPECT_FALSE(state.bLogEnabled);
  EXPECT_FALSE(state.bLoginSaved);
  EXPECT_FALSE(state.bClearQueue);
  EXPECT_FALSE(state.bClearBlock);
  EXPECT_FALSE(state.bPermBlock);
  for (const CommandEntry& entry : state.commands) EXPECT_FALSE(entry.enabled) << entry.name;
  // The lists are only flagged, never emptied here.
  EXPECT_EQ(state.songQueue.Size(), 1u);
  EXPECT_EQ(state.blockList.Size(), 1u);

  // Everything is in the file.
  EXPECT_EQ(FileInt("ENABLED"), 1);
  EXPECT_EQ(FileInt("PORT_NUMBER"), 0);
  EXPECT_EQ(FileInt("OUTPUT_FORMAT"), 0);
  EXPECT_EQ(FileInt("PERMANENT_BLOCK_LIST"), 0);
  for (int id = 0; id < CommandTable::kCommandCount; ++id) {
    std::string key = "COMMAND" + std::to_string(id) + "_ACTIVE";
    EXPECT_EQ(FileInt(key.c_str()), 0) << key;
  }
}

TEST_F(SettingsCommandTest, EachFieldFollowsItsRule) {
  const std::string inside = folder.path() + "Quelvar_HTML/dark.css";
  const struct {
    std::string fields;  // after "settings&edit=Edit"
    const char* what;
    std::function<std::string(const PluginState&)> read;
    std::string expected;
  } cases[] = {
      {"&bIsPluginEnabled=NO", "enabled", [](auto& s) { return std::to_string(s.bIsPluginEnabled); }, "0"},
      {"&bIsPluginEnabled=no", "enabled", [](auto& s) { return std::to_string(s.bIsPluginEnabled); }, "0"},
      {"&bIsPluginEnabled=yes", "enabled", [](auto& s) { return std::to_string(s.bIsPluginEnabled); }, "1"},
      {"&bIsPluginEnabled=off", "enabled", [](auto& s) { return std::to_string(s.bIsPluginEnabled); }, "1"},
      {"", "enabled", [](auto& s) { return std::to_string(s.bIsPluginEnabled); }, "1"},
      {"&bRequireLogin=ON", "login", [](auto& s) { return std::to_string(s.bRequireLogin); }, "1"},
      {"&bRequireLogin=yes", "login", [](auto& s) { return std::to_string(s.bRequireLogin); }, "0"},
      {"&bRequireLogin=true", "login", [](auto& s) { return std::to_string(s.bRequireLogin); }, "0"},
      {"&bPermBlock=on", "perm", [](auto& s) { return std::to_string(s.bPermBlock); }, "1"},
      {"&bLogEnabled=on&bLoginSaved=on&bClearQueue=on&bClearBlock=on", "flags",
       [](auto& s) {
         return std::to_string(s.bLogEnabled) + std::to_string(s.bLoginSaved) +
                std::to_string(s.bClearQueue) + std::to_string(s.bClearBlock) +
                std::to_string(s.bPermBlock);
       },
       "11110"},
      {"&nPortNum=8080", "port", [](auto& s) { return std::to_string(s.nPortNum); }, "8080"},
      {"&nPortNum=80a", "port", [](auto& s) { return std::to_string(s.nPortNum); }, "1234"},
      {"&nPortNum=-1", "port", [](auto& s) { return std::to_string(s.nPortNum); }, "1234"},
      {"&nPortNum=+80", "port", [](auto& s) { return std::to_string(s.nPortNum); }, "1234"},
      {"&nPortNum=%2080", "port", [](auto& s) { return std::to_string(s.nPortNum); }, "1234"},
      {"&nPortNum=99999", "port", [](auto& s) { return std::to_string(s.nPortNum); }, "99999"},
      {"&nPortNum=99999", "socket port", [](auto& s) { return std::to_string(ntohs(s.addrListen.sin_port)); }, "34463"},
      {"&nResponseFormat=1", "format", [](auto& s) { return std::to_string(s.nResponseFormat); }, "1"},
      {"&nResponseFormat=2", "format", [](auto& s) { return std::to_string(s.nResponseFormat); }, "1"},
      {"&nResponseFormat=-1", "format", [](auto& s) { return std::to_string(s.nResponseFormat); }, "1"},
      {"&nResponseFormat=01", "format", [](auto& s) { return std::to_string(s.nResponseFormat); }, "1"},
      {"&nResponseFormat=0", "format", [](auto& s) { return std::to_string(s.nResponseFormat); }, "0"},
      {"&nTimeFormat=1", "time", [](auto& s) { return std::to_string(s.nTimeFormat); }, "1"},
      {"&nTimeFormat=2", "time", [](auto& s) { return std::to_string(s.nTimeFormat); }, "1"},
      {"&nTimeFormat=x", "time", [](auto& s) { return std::to_string(s.nTimeFormat); }, "1"},
      {"&nCmd3=ENABLED", "prev", [](auto& s) { return std::to_string(s.commands[3].enabled); }, "1"},
      {"&nCmd3=on", "prev", [](auto& s) { return std::to_string(s.commands[3].enabled); }, "0"},
      {"&nCmd3=disabled", "prev", [](auto& s) { return std::to_string(s.commands[3].enabled); }, "0"},
      // nCmd1 is not found inside nCmd10 or nCmd21.
      {"&nCmd10=enabled&nCmd21=enabled", "stop", [](auto& s) { return std::to_string(s.commands[1].enabled); }, "0"},
      {"&nCmd10=enabled&nCmd21=enabled", "connect", [](auto& s) { return std::to_string(s.commands[10].enabled); }, "1"},
      {"&szExtendedFormat=%24SONG_TITLE%24+by+%24song_artist%24", "format text",
       [](auto& s) { return std::string(s.szExtendedFormat); }, "$song_title$$song_artist$"},
      {"&szStylesheet=" + FormEncode(inside), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, inside},
      {"&szStylesheet=" + FormEncode(folder.path()) + "Quelvar_HTML%2Fmy+style.css", "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "Quelvar_HTML/my style.css"},
      {"&szStylesheet=" + FormEncode(outside_), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "../quelvar-outside.css"), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "link/quelvar-outside.css"), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=D%3A%5Cweb%5Cstyle.css", "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path()), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=", "stylesheet", [](auto& s) { return std::string(s.szStylesheet); },
       folder.path() + "Quelvar_HTML/stylesheet.css"},
      // Inside the folder, only a name of the setting's kind: not the
      // settings file (its password hash would be copied into pages), not
      // the log or the stylesheet in each other's place (a request line
      // would be written into every page), not a library.
      {"&szStylesheet=" + FormEncode(folder.path() + "Quelvar_HTML/LIGHT.CSS"), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "Quelvar_HTML/LIGHT.CSS"},
      {"&szStylesheet=" + FormEncode(state.FilePath()), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "settings.css"), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "old.log"), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + ".css"), "stylesheet",
       [](auto& s) { return std::string(s.szStylesheet); }, folder.path() + "old.css"},
      {"&szLogFile=" + FormEncode(folder.path() + "requests.log"), "log file",
       [](auto& s) { return std::string(s.szLogFile); }, folder.path() + "requests.log"},
      {"&szLogFile=" + FormEncode(folder.path() + "Requests.TXT"), "log file",
       [](auto& s) { return std::string(s.szLogFile); }, folder.path() + "Requests.TXT"},
      {"&szLogFile=" + FormEncode(state.FilePath()), "log file",
       [](auto& s) { return std::string(s.szLogFile); }, folder.path() + "old.log"},
      {"&szLogFile=" + FormEncode(folder.path() + "old.css"), "log file",
       [](auto& s) { return std::string(s.szLogFile); }, folder.path() + "old.log"},
      {"&szLogFile=" + FormEncode(folder.path() + "gen_quelvar.so"), "log file",
       [](auto& s) { return std::string(s.szLogFile); }, folder.path() + "old.log"},
      {"&szLogFile=%2Fetc%2Fquelvar.log", "log file", [](auto& s) { return std::string(s.szLogFile); },
       folder.path() + "old.log"},
      // Neither the account nor the listener is a field of this command.
      {"&szUserName=mallory&szPassword=x&username=mallory", "account",
       [](auto& s) { return std::string(s.szUserName) + (s.CheckPassword("SWITCHit") ? "+" : "-"); },
       "admin+"},
      {"&nPortNum=8080", "listener", [](auto& s) { return std::to_string(s.sockListen); },
       std::to_string(INVALID_SOCKET)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    SetAwayFromDefaults();
    Page page = Run("settings&edit=Edit" + c.fields + "&output=html");
    EXPECT_EQ(page.message, kChanged);
    EXPECT_EQ(c.read(state), c.expected) << c.what;
  }
}

// A stylesheet set over the web is checked again whenever it is read: a
// link put in its place afterwards, leading out of the folder, shows nothing,
// and the rule stays with the path through a restart. One set here (the
// dialog's way) may lead anywhere.
TEST_F(SettingsCommandTest, WebStylesheetIsCheckedAtEveryRead) {
  const std::string secret = "secret-of-the-outside-file";
  ASSERT_TRUE(platform::WriteWholeFile(outside_.c_str(), "p { content: \"" + secret + "\"; }"));
  const std::string css = folder.path() + "Quelvar_HTML/web.css";
  ASSERT_TRUE(platform::WriteWholeFile(css.c_str(), "p { color: green; }"));
  const std::string page_query = "settings&output=html";
  EXPECT_EQ(Run("settings&edit=Edit&szStylesheet=" + FormEncode(css)).message, kChanged);
  EXPECT_TRUE(state.bStylesheetFromWeb);
  Run(page_query);
  EXPECT_NE(last_answer.find("p { color: green; }"), std::string::npos);

  std::filesystem::remove(css);
  std::filesystem::create_symlink(outside_, css);
  Run(page_query);
  EXPECT_EQ(last_answer.find(secret), std::string::npos) << last_answer;

  state.LoadAll();  // as at the next start
  EXPECT_TRUE(state.bStylesheetFromWeb);
  Run(page_query);
  EXPECT_EQ(last_answer.find(secret), std::string::npos);

  state.SetStylesheet(css);
  EXPECT_FALSE(state.bStylesheetFromWeb);
  Run(page_query);
  EXPECT_NE(last_answer.find(secret), std::string::npos);
  std::filesystem::remove(outside_);
}

TEST_F(SettingsCommandTest, EditValueDecidesBetweenPageAndChange) {
  const struct {
    const char* query;
    bool applies;
  } cases[] = {
      {"settings", false},
      {"settings&edit=", false},
      {"settings&edit=Edi", false},
      {"settings&edit=Editor", false},
      {"settings&edit=EDIT&nPortNum=8080", true},
      {"settings&nPortNum=8080&edit=edit", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    SetAwayFromDefaults();
    state.nResponseFormat = 0;
    Page page = Run(c.query);
    if (c.applies) {
      EXPECT_EQ(page.message, kChanged);
      EXPECT_EQ(state.nPortNum, 8080);
    } else {
      EXPECT_EQ(page.kind, "settings");
      EXPECT_EQ(state.nPortNum, 1234);
      EXPECT_TRUE(state.bRequireLogin);
    }
  }
}

TEST_F(SettingsCommandTest, PageFormTargetsTheHostTheClientUsed) {
  Run("settings", "");
  EXPECT_NE(last_answer.find("action=\"http://127.0.0.1:8080\""), std::string::npos);
}

TEST_F(SettingsCommandTest, ConfirmationComesInTheNewFormat) {
  state.nResponseFormat = 0;
  Page page = Run("settings&edit=Edit&nResponseFormat=1");
  EXPECT_EQ(page.kind, "xml");
  EXPECT_EQ(page.message, kChanged);
}

}  // namespace
