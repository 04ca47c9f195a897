/*
 * Checks the settings command from the query string to the three places where an edit shows: the
 * plug-in state in memory, the answer page and the settings file on disk. The fixture prepares a
 * temporary folder with links that lead out of it, and a helper moves the settings away from their
 * defaults so that a kept value can be told from a reset one. A table of single fields covers the
 * edit rules; other tests follow a path through a reload, compare a saved file byte for byte, and
 * make saving fail. State carries over between the rows of a table, so the loops set it up again
 * before each request.
 */
#include "plugin/commands/settings_command.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/profile.h"
#include "testing/command_fixture.h"
#include "testing/file_contents.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace {

using command_test::CommandTest;
using command_test::Page;

// The handler's own constant is local to its source file, so the text is repeated here and the two
// must stay equal.
constexpr const char* kChanged = "The Settings Have Successfully Been Changed";

// Form encoding of a value, every byte but letters and digits escaped.
std::string FormEncode(const std::string& text) {
  std::string out;
  // The byte has to be unsigned: isalnum is undefined for negative values, and a negative char
  // would print as more than two hex digits.
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating zero; "/" becomes %2F.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

class SettingsCommandTest : public CommandTest {
 protected:
  // Prepares paths that look as if they lay inside the settings folder but resolve elsewhere:
  // `link` leads to the system's temporary folder, and settings.css to the settings file itself. A
  // check that compared just the start of the path or its ending would accept them. The path in
  // outside_ is merely named here; the test that needs a file there writes it.
  SettingsCommandTest() {
    outside_ = std::filesystem::temp_directory_path().string() + "/quelvar-outside.css";
    std::filesystem::create_directory(folder.path() + "Quelvar_HTML");
    std::filesystem::create_symlink(std::filesystem::temp_directory_path(), folder.path() + "link");
    // A stylesheet name that leads to the settings file.
    std::filesystem::create_symlink(state.file.FilePath(), folder.path() + "settings.css");
  }

  // Every setting away from what an edit with no fields gives, so each case
  // shows what its request changed.
  void SetAwayFromDefaults() {
    // The values are picked against the edit's rules for an empty field: enabled becomes true, the
    // other switches become false, and the port and both formats become 0. The port 1234 and the
    // old.css and old.log paths also serve as markers, since finding them after an edit means that
    // the sent value was refused.
    state.access.bIsPluginEnabled = false;
    state.server.SetPort(1234);
    state.response.nResponseFormat = 1;
    state.response.nTimeFormat = 1;
    // Set directly rather than by a request, so the confinement rule for web paths does not apply,
    // and old.css need not exist.
    state.SetStylesheet(folder.path() + "old.css");
    state.SetLogFile(folder.path() + "old.log");
    state.response.SetExtendedFormat("$song_title$");
    state.access.bRequireLogin = true;
    state.response.bLogEnabled = true;
    state.lists.bLoginSaved = true;
    state.lists.bClearQueue = true;
    state.lists.bClearBlock = true;
    state.lists.bPermBlock = true;
    for (CommandEntry& entry : state.commands) entry.enabled = true;
  }

  // Reads the saved file rather than the state in memory. A missing key gives -99, a value no test
  // here expects, so an unsaved setting cannot pass as a saved 0.
  int FileInt(const char* key) {
    return platform::GetPrivateProfileInt(IniStore::kSection, key, -99,
                                          state.file.FilePath().c_str());
  }

  // A stylesheet path beside the settings folder, not in it. Its name has the right ending, so a
  // refusal can only come from where it lies.
  std::string outside_;
  // Held by the fixture because the limit is set in one lambda and lifted in another; it must stay
  // in force while the request between them runs.
  std::unique_ptr<testing_support::FileSizeLimit> limit_;
};

// An absent field counts as an empty one, so this nearly bare request resets every form setting.
// The checks go through the state first and then the file, because a setting could be applied in
// memory and still be missing from the save.
TEST_F(SettingsCommandTest, EditWithOnlyTheEditFieldAppliesEveryEmptyField) {
  SetAwayFromDefaults();
  state.lists.songQueue.Enqueue(4);
  state.lists.blockList.Add("/music/song1.mp3");
  Page page = Run("settings&edit=Edit");
  EXPECT_EQ(page.kind, "message");  // the new format, HTML, already applies
  EXPECT_EQ(page.message, kChanged);

  EXPECT_TRUE(state.access.bIsPluginEnabled);
  EXPECT_EQ(state.server.nPortNum, 0);
  // The listener's address is updated together with the port number. It is stored in network byte
  // order, which makes no difference for 0.
  EXPECT_EQ(state.server.addrListen.sin_port, 0);
  EXPECT_EQ(state.response.nResponseFormat, 0);
  EXPECT_EQ(state.response.nTimeFormat, 0);
  EXPECT_EQ(std::string(state.response.szStylesheet),
            folder.path() + "Quelvar_HTML/stylesheet.css");
  EXPECT_EQ(std::string(state.response.szLogFile), folder.path() + "Quelvar_Logfile.txt");
  // Empty text gives the default field list instead of an empty format.
  EXPECT_STREQ(state.response.szExtendedFormat,
               "$playlist_id$$song_artist$$song_title$$song_album$");
  EXPECT_FALSE(state.access.bRequireLogin);
  EXPECT_FALSE(state.response.bLogEnabled);
  EXPECT_FALSE(state.lists.bLoginSaved);
  EXPECT_FALSE(state.lists.bClearQueue);
  EXPECT_FALSE(state.lists.bClearBlock);
  EXPECT_FALSE(state.lists.bPermBlock);
  for (const CommandEntry& entry : state.commands) EXPECT_FALSE(entry.enabled) << entry.name;
  // The lists are only flagged, never emptied here.
  EXPECT_EQ(state.lists.songQueue.Size(), 1u);
  // bClearQueue and bClearBlock are plain settings to this command: the song queued and the name
  // blocked before the request are still there.
  EXPECT_EQ(state.lists.blockList.Size(), 1u);

  // Everything is in the file.
  EXPECT_EQ(FileInt("ENABLED"), 1);
  EXPECT_EQ(FileInt("PORT_NUMBER"), 0);
  EXPECT_EQ(FileInt("OUTPUT_FORMAT"), 0);
  EXPECT_EQ(FileInt("PERMANENT_BLOCK_LIST"), 0);
  // The flags are saved under one key per command, so a loop over the ids shows that the single
  // save reached them all.
  for (int id = 0; id < CommandTable::kCommandCount; ++id) {
    std::string key = "COMMAND" + std::to_string(id) + "_ACTIVE";
    EXPECT_EQ(FileInt(key.c_str()), 0) << key;
  }
}

// Sends one or a few fields per row and reads back the setting concerned. The rows show that the
// switches differ: the plug-in is disabled only by "no" in any letter case, so "off" leaves it
// enabled, whereas login is required only for "on", so "yes" and "true" turn it off. Numbers must
// be plain digits, which refuses "80a", "+80" and an encoded leading space. Paths must resolve
// inside the folder and carry an ending that fits the setting.
TEST_F(SettingsCommandTest, EachFieldFollowsItsRule) {
  const std::string inside = folder.path() + "Quelvar_HTML/dark.css";
  const struct {
    std::string fields;  // after "settings&edit=Edit"
    const char* what;
    // Turns the setting under test into text, so that numbers, switches and paths fit one table.
    std::function<std::string(const PluginState&)> read;
    // A refused value shows as the one from SetAwayFromDefaults, for instance 1234 for a port of
    // "80a". A port of 99999 is kept whole in nPortNum, but the socket address has 16 bits for it:
    // 99999 - 65536 = 34463.
    std::string expected;
  } cases[] = {
      {"&bIsPluginEnabled=NO", "enabled",
       [](auto& s) { return std::to_string(s.access.bIsPluginEnabled); }, "0"},
      {"&bIsPluginEnabled=no", "enabled",
       [](auto& s) { return std::to_string(s.access.bIsPluginEnabled); }, "0"},
      {"&bIsPluginEnabled=yes", "enabled",
       [](auto& s) { return std::to_string(s.access.bIsPluginEnabled); }, "1"},
      {"&bIsPluginEnabled=off", "enabled",
       [](auto& s) { return std::to_string(s.access.bIsPluginEnabled); }, "1"},
      {"", "enabled", [](auto& s) { return std::to_string(s.access.bIsPluginEnabled); }, "1"},
      {"&bRequireLogin=ON", "login", [](auto& s) { return std::to_string(s.access.bRequireLogin); },
       "1"},
      {"&bRequireLogin=yes", "login",
       [](auto& s) { return std::to_string(s.access.bRequireLogin); }, "0"},
      {"&bRequireLogin=true", "login",
       [](auto& s) { return std::to_string(s.access.bRequireLogin); }, "0"},
      {"&bPermBlock=on", "perm", [](auto& s) { return std::to_string(s.lists.bPermBlock); }, "1"},
      {"&bLogEnabled=on&bLoginSaved=on&bClearQueue=on&bClearBlock=on", "flags",
       [](auto& s) {
         // One digit per switch, in this order. The row leaves out bPermBlock, which was true
         // before, so its final 0 shows that an absent switch is turned off: 11110.
         return std::to_string(s.response.bLogEnabled) + std::to_string(s.lists.bLoginSaved) +
                std::to_string(s.lists.bClearQueue) + std::to_string(s.lists.bClearBlock) +
                std::to_string(s.lists.bPermBlock);
       },
       "11110"},
      {"&nPortNum=8080", "port", [](auto& s) { return std::to_string(s.server.nPortNum); }, "8080"},
      {"&nPortNum=80a", "port", [](auto& s) { return std::to_string(s.server.nPortNum); }, "1234"},
      {"&nPortNum=-1", "port", [](auto& s) { return std::to_string(s.server.nPortNum); }, "1234"},
      {"&nPortNum=+80", "port", [](auto& s) { return std::to_string(s.server.nPortNum); }, "1234"},
      {"&nPortNum=%2080", "port", [](auto& s) { return std::to_string(s.server.nPortNum); },
       "1234"},
      {"&nPortNum=99999", "port", [](auto& s) { return std::to_string(s.server.nPortNum); },
       "99999"},
      {"&nPortNum=99999", "socket port",
       [](auto& s) { return std::to_string(ntohs(s.server.addrListen.sin_port)); }, "34463"},
      {"&nResponseFormat=1", "format",
       [](auto& s) { return std::to_string(s.response.nResponseFormat); }, "1"},
      {"&nResponseFormat=2", "format",
       [](auto& s) { return std::to_string(s.response.nResponseFormat); }, "1"},
      {"&nResponseFormat=-1", "format",
       [](auto& s) { return std::to_string(s.response.nResponseFormat); }, "1"},
      {"&nResponseFormat=01", "format",
       [](auto& s) { return std::to_string(s.response.nResponseFormat); }, "1"},
      {"&nResponseFormat=0", "format",
       [](auto& s) { return std::to_string(s.response.nResponseFormat); }, "0"},
      {"&nTimeFormat=1", "time", [](auto& s) { return std::to_string(s.response.nTimeFormat); },
       "1"},
      {"&nTimeFormat=2", "time", [](auto& s) { return std::to_string(s.response.nTimeFormat); },
       "1"},
      {"&nTimeFormat=x", "time", [](auto& s) { return std::to_string(s.response.nTimeFormat); },
       "1"},
      {"&nCmd3=ENABLED", "prev", [](auto& s) { return std::to_string(s.commands[3].enabled); },
       "1"},
      {"&nCmd3=on", "prev", [](auto& s) { return std::to_string(s.commands[3].enabled); }, "0"},
      {"&nCmd3=disabled", "prev", [](auto& s) { return std::to_string(s.commands[3].enabled); },
       "0"},
      // nCmd1 is not found inside nCmd10 or nCmd21.
      {"&nCmd10=enabled&nCmd21=enabled", "stop",
       [](auto& s) { return std::to_string(s.commands[1].enabled); }, "0"},
      {"&nCmd10=enabled&nCmd21=enabled", "connect",
       [](auto& s) { return std::to_string(s.commands[10].enabled); }, "1"},
      {"&szExtendedFormat=%24SONG_TITLE%24+by+%24song_artist%24", "format text",
       [](auto& s) { return std::string(s.response.szExtendedFormat); },
       "$song_title$$song_artist$"},
      {"&szStylesheet=" + FormEncode(inside), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, inside},
      {"&szStylesheet=" + FormEncode(folder.path()) + "Quelvar_HTML%2Fmy+style.css", "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); },
       folder.path() + "Quelvar_HTML/my style.css"},
      {"&szStylesheet=" + FormEncode(outside_), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "../quelvar-outside.css"), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "link/quelvar-outside.css"), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=D%3A%5Cweb%5Cstyle.css", "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path()), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=", "stylesheet", [](auto& s) { return std::string(s.response.szStylesheet); },
       folder.path() + "Quelvar_HTML/stylesheet.css"},
      // Inside the folder, only a name of the setting's kind: not the
      // settings file (its password hash would be copied into pages), not
      // the log or the stylesheet in each other's place (a request line
      // would be written into every page), not a library.
      {"&szStylesheet=" + FormEncode(folder.path() + "Quelvar_HTML/LIGHT.CSS"), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); },
       folder.path() + "Quelvar_HTML/LIGHT.CSS"},
      {"&szStylesheet=" + FormEncode(state.file.FilePath()), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "settings.css"), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + "old.log"), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szStylesheet=" + FormEncode(folder.path() + ".css"), "stylesheet",
       [](auto& s) { return std::string(s.response.szStylesheet); }, folder.path() + "old.css"},
      {"&szLogFile=" + FormEncode(folder.path() + "requests.log"), "log file",
       [](auto& s) { return std::string(s.response.szLogFile); }, folder.path() + "requests.log"},
      {"&szLogFile=" + FormEncode(folder.path() + "Requests.TXT"), "log file",
       [](auto& s) { return std::string(s.response.szLogFile); }, folder.path() + "Requests.TXT"},
      {"&szLogFile=" + FormEncode(state.file.FilePath()), "log file",
       [](auto& s) { return std::string(s.response.szLogFile); }, folder.path() + "old.log"},
      {"&szLogFile=" + FormEncode(folder.path() + "old.css"), "log file",
       [](auto& s) { return std::string(s.response.szLogFile); }, folder.path() + "old.log"},
      {"&szLogFile=" + FormEncode(folder.path() + "gen_quelvar.so"), "log file",
       [](auto& s) { return std::string(s.response.szLogFile); }, folder.path() + "old.log"},
      {"&szLogFile=%2Fetc%2Fquelvar.log", "log file",
       [](auto& s) { return std::string(s.response.szLogFile); }, folder.path() + "old.log"},
      // Neither the account nor the listener is a field of this command.
      {"&szUserName=mallory&szPassword=x&username=mallory", "account",
       [](auto& s) {
         // The sign after the name tells whether the old password still matches, so one comparison
         // covers both halves of the account.
         return std::string(s.access.szUserName) + (s.access.CheckPassword("SWITCHit") ? "+" : "-");
       },
       "admin+"},
      {"&nPortNum=8080", "listener",
       [this](auto&) { return std::to_string(server_state.sockListen); },
       std::to_string(INVALID_SOCKET)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    // Needed for each row, because the edit before it has reset every field it did not name.
    SetAwayFromDefaults();
    // The output parameter fixes the form of the answer, since some rows switch the response
    // format to XML.
    Page page = Run("settings&edit=Edit" + c.fields + "&output=html");
    // A refused value gets the same confirmation as an accepted one; just the setting itself shows
    // the difference.
    EXPECT_EQ(page.message, kChanged);
    EXPECT_EQ(c.read(state), c.expected) << c.what;
  }
}

// A log path set over the web keeps the web's rule (checked at every append)
// through a restart, until a path is set here.
TEST_F(SettingsCommandTest, AWebLogPathKeepsTheWebRuleThroughARestart) {
  const std::string log = folder.path() + "web.log";
  // The edit also saves where the path came from, under a key of its own, which is what the reload
  // below depends on.
  EXPECT_EQ(Run("settings&edit=Edit&szLogFile=" + FormEncode(log)).message, kChanged);
  EXPECT_TRUE(state.response.bLogFileFromWeb);
  state.LoadAll();  // as at the next start
  EXPECT_EQ(std::string(state.response.szLogFile), log);
  EXPECT_TRUE(state.response.bLogFileFromWeb);
  // The same path again, set directly this time: the origin decides the rule, not the path.
  state.SetLogFile(log);
  EXPECT_FALSE(state.response.bLogFileFromWeb);
}

// A stylesheet set over the web is checked again whenever it is read: a
// link put in its place afterwards, leading out of the folder, shows nothing,
// and the rule stays with the path through a restart. One set here (the
// dialog's way) may lead anywhere.
TEST_F(SettingsCommandTest, WebStylesheetIsCheckedAtEveryRead) {
  const std::string secret = "secret-of-the-outside-file";
  // The text is unusual enough that finding it in a page proves the outside file was read.
  ASSERT_TRUE(platform::WriteWholeFile(outside_.c_str(), "p { content: \"" + secret + "\"; }"));
  const std::string css = folder.path() + "Quelvar_HTML/web.css";
  ASSERT_TRUE(platform::WriteWholeFile(css.c_str(), "p { color: green; }"));
  // The settings page carries the stylesheet's text, so a search of the answer shows which file
  // was read.
  const std::string page_query = "settings&output=html";
  EXPECT_EQ(Run("settings&edit=Edit&szStylesheet=" + FormEncode(css)).message, kChanged);
  EXPECT_TRUE(state.response.bStylesheetFromWeb);
  Run(page_query);
  // Shows first that an accepted stylesheet does reach the page; without this the later checks for
  // absence would prove nothing.
  EXPECT_NE(last_answer.find("p { color: green; }"), std::string::npos);

  // The path stays the same and only what stands there changes, so a check made just once, when
  // the setting was stored, would miss it. The old file has to go first, as create_symlink fails
  // on an existing name.
  std::filesystem::remove(css);
  std::filesystem::create_symlink(outside_, css);
  Run(page_query);
  EXPECT_EQ(last_answer.find(secret), std::string::npos) << last_answer;

  // The origin flag must come back from the file along with the path; if it were lost, the link
  // would be followed from here on.
  state.LoadAll();  // as at the next start
  EXPECT_TRUE(state.response.bStylesheetFromWeb);
  Run(page_query);
  EXPECT_EQ(last_answer.find(secret), std::string::npos);

  state.SetStylesheet(css);
  EXPECT_FALSE(state.response.bStylesheetFromWeb);
  Run(page_query);
  // The opposite result for the same path and the same link: a directly set stylesheet is not
  // confined, so the outside text now appears.
  EXPECT_NE(last_answer.find(secret), std::string::npos);
  // The file lies outside the fixture's own folder, so it is removed by hand.
  std::filesystem::remove(outside_);
}

// Only the whole word "Edit", in any letter case and anywhere in the query, makes the request a
// change. "Edi" and "Editor" show that neither a part of the word nor a longer word counts, and
// such a request must leave the settings alone.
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
    // SetAwayFromDefaults has chosen XML; the format goes back to HTML because the rows that
    // change nothing expect the settings page.
    state.response.nResponseFormat = 0;
    Page page = Run(c.query);
    if (c.applies) {
      EXPECT_EQ(page.message, kChanged);
      EXPECT_EQ(state.server.nPortNum, 8080);
    } else {
      EXPECT_EQ(page.kind, "settings");
      EXPECT_EQ(state.server.nPortNum, 1234);
      EXPECT_TRUE(state.access.bRequireLogin);
    }
  }
}

TEST_F(SettingsCommandTest, PageFormTargetsTheHostTheClientUsed) {
  Run("settings", "");
  // The handler passes on the value of the request's Host line, and the form's target is built
  // from it.
  EXPECT_NE(last_answer.find("action=\"http://127.0.0.1:8080\""), std::string::npos);
}

TEST_F(SettingsCommandTest, ConfirmationComesInTheNewFormat) {
  // Starting from HTML, an XML answer can come only from the value in the request. The fields
  // therefore have to be applied before the answer is written.
  state.response.nResponseFormat = 0;
  Page page = Run("settings&edit=Edit&nResponseFormat=1");
  EXPECT_EQ(page.kind, "xml");
  EXPECT_EQ(page.message, kChanged);
}

// A file the plug-in wrote itself (every key in place, another section and a
// foreign key kept), and one edit that toggles many command flags: the file
// after the edit, byte for byte, as it was before the flags joined the one
// save of the edit. "<DIR>" stands for the settings folder.
TEST_F(SettingsCommandTest, AnEditLeavesTheFileAsItAlwaysHas) {
  // Puts the folder's path, which differs from run to run, in place of each marker. The 5 is the
  // length of "<DIR>", and the loop ends once no marker is left.
  const auto with_folder = [&](std::string text) {
    for (std::size_t at; (at = text.find("<DIR>")) != std::string::npos;) {
      text.replace(at, 5, folder.path());
    }
    return text;
  };
  // The full file expected after the edit. The file before it is derived from this text by undoing
  // the changes, so a new key needs one entry here and, if the edit alters it, one more in
  // changed_lines.
  const std::string after =
      "; kept comment\n"
      "[Other]\n"
      "A=1\n"
      "[Winamp Quelvar]\n"
      "ENABLED=1\n"
      "PORT_NUMBER=8080\n"
      "COMMAND3_ACTIVE=0\n"
      "COMMAND_NUM=30\n"
      "EXTRA=x\n"
      "REQUIRE_LOGIN=1\n"
      "USERNAME=admin\n"
      "PASSWORD=$argon2id$v=19$m=4096,t=3,p=1$fpnOTlGBAFkvXxC7vFG5iA$"
      "4uZS4PdZxRtSzH2mWIxne1ayniRwGFueuUMRSJDy/sM\n"
      "TAB_POS=0\n"
      "CLEAR_SONG_QUEUE=0\n"
      "CLEAR_BLOCK_LIST=0\n"
      "PERMANENT_BLOCK_LIST=1\n"
      "SAVE_LOGIN=0\n"
      "BLOCK_LEN=1\n"
      "BLOCK0=/m/a.mp3\n"
      "QUEUE_LEN=1\n"
      "QUEUE0=3\n"
      "COMMAND0_ACTIVE=1\n"
      "COMMAND1_ACTIVE=0\n"
      "COMMAND2_ACTIVE=1\n"
      "COMMAND4_ACTIVE=0\n"
      "COMMAND5_ACTIVE=1\n"
      "COMMAND6_ACTIVE=0\n"
      "COMMAND7_ACTIVE=1\n"
      "COMMAND8_ACTIVE=0\n"
      "COMMAND9_ACTIVE=0\n"
      "COMMAND10_ACTIVE=0\n"
      "COMMAND11_ACTIVE=0\n"
      "COMMAND12_ACTIVE=0\n"
      "COMMAND13_ACTIVE=0\n"
      "COMMAND14_ACTIVE=0\n"
      "COMMAND15_ACTIVE=0\n"
      "COMMAND16_ACTIVE=0\n"
      "COMMAND17_ACTIVE=0\n"
      "COMMAND18_ACTIVE=0\n"
      "COMMAND19_ACTIVE=0\n"
      "COMMAND20_ACTIVE=0\n"
      "COMMAND21_ACTIVE=1\n"
      "ENABLE_LOG=1\n"
      "OUTPUT_FORMAT=0\n"
      "TIME_FORMAT=1\n"
      "STYLESHEET=<DIR>Quelvar_HTML/stylesheet.css\n"
      "STYLESHEET_FROM_WEB=1\n"
      "LOGFILE=<DIR>Quelvar_Logfile.txt\n"
      "LOGFILE_FROM_WEB=1\n"
      "EXTENDED_FORMAT=$song_title$\n"
      "ALLOWED_HOSTS=\n"
      "COMMAND22_ACTIVE=0\n"
      "COMMAND23_ACTIVE=0\n"
      "COMMAND24_ACTIVE=0\n"
      "COMMAND25_ACTIVE=0\n"
      "COMMAND26_ACTIVE=0\n"
      "COMMAND27_ACTIVE=0\n"
      "COMMAND28_ACTIVE=0\n"
      "COMMAND29_ACTIVE=0\n";
  // What the edit changes; every other line is as it was.
  const std::pair<const char*, const char*> changed_lines[] = {
      {"ENABLED=1", "ENABLED=0"},
      {"PORT_NUMBER=8080", "PORT_NUMBER=80"},
      {"COMMAND3_ACTIVE=0", "COMMAND3_ACTIVE=1"},
      {"COMMAND_NUM=30", "COMMAND_NUM=22"},
      {"REQUIRE_LOGIN=1", "REQUIRE_LOGIN=0"},
      {"COMMAND0_ACTIVE=1", "COMMAND0_ACTIVE=0"},
      {"COMMAND2_ACTIVE=1", "COMMAND2_ACTIVE=0"},
      {"COMMAND5_ACTIVE=1", "COMMAND5_ACTIVE=0"},
      {"COMMAND7_ACTIVE=1", "COMMAND7_ACTIVE=0"},
      {"COMMAND21_ACTIVE=1", "COMMAND21_ACTIVE=0"},
      {"ENABLE_LOG=1", "ENABLE_LOG=0"},
      {"TIME_FORMAT=1", "TIME_FORMAT=0"},
      {"STYLESHEET_FROM_WEB=1", "STYLESHEET_FROM_WEB=0"},
      {"LOGFILE_FROM_WEB=1", "LOGFILE_FROM_WEB=0"},
      {"EXTENDED_FORMAT=$song_title$",
       "EXTENDED_FORMAT=$playlist_id$$song_artist$$song_title$$song_album$"},
  };
  std::string before = after;
  // Works backwards: the first text of a pair is the line after the edit, the second the line
  // before it.
  for (const auto& [now, was] : changed_lines) {
    // The newline makes the search match a value to its end. It is left out of the replaced
    // length, so the line break stays.
    const std::size_t at = before.find(std::string(now) + "\n");
    ASSERT_NE(at, std::string::npos) << now;
    before.replace(at, std::strlen(now), was);
  }
  // A file from before the Host check and the commands seek, status and
  // move gains their keys, at the end; the edit did not name the new
  // commands, so they are off as every command it leaves out.
  before.erase(before.find("ALLOWED_HOSTS=\n"));
  ASSERT_TRUE(testing_support::WriteFile(state.file.FilePath(), with_folder(before)));
  // With both lists emptied in memory, the queue and block entries in the saved file must come
  // from loading the file.
  state.lists.songQueue.Clear();
  state.lists.blockList.Clear();
  // The save writes every setting, not just the edited ones, so the account and the lists have to
  // be loaded first to be written back unchanged.
  state.LoadAll();
  // Commands 0, 2, 5, 7 and 21 are enabled by name; those named as disabled and those left out end
  // up at 0 alike. The empty stylesheet and log file give the default paths, yet both are marked
  // as coming from the web, as the two FROM_WEB lines in the expected file show.
  Page page = Run(
      "settings&edit=Edit&bIsPluginEnabled=yes&nPortNum=8080&nResponseFormat=0&szStylesheet="
      "&bRequireLogin=on&nCmd0=enabled&nCmd1=disabled&nCmd2=enabled&nCmd3=disabled&nCmd5=enabled"
      "&nCmd7=enabled&nCmd21=enabled&szExtendedFormat=%24song_title%24&nTimeFormat=1"
      "&bLogEnabled=on&szLogFile=&bPermBlock=on");
  EXPECT_EQ(page.message, kChanged);
  // Comparing the whole text also guards the order of the keys, the comment and the foreign
  // section, which a check key by key would not notice.
  EXPECT_EQ(testing_support::ReadFile(state.file.FilePath()), with_folder(after));
}

// When the file cannot be written the edit says so, and the reason goes to
// standard error; the changes apply all the same until the player stops, and
// the old file is left whole.
TEST_F(SettingsCommandTest, AnEditThatCannotBeSavedSaysSo) {
  const struct {
    const char* what;
    // Makes the next save fail. The limit of 200 bytes is smaller than the settings file, so its
    // write stops part-way; moving the folder away leaves the file's path without a directory.
    std::function<void()> break_saving;
    std::function<void()> mend;
    // The system's own text for the error, expected at the end of the message on standard error.
    const char* reason;
  } cases[] = {
      // A write that fails half-way, as on a full disk.
      {"a full disk", [&] { limit_ = std::make_unique<testing_support::FileSizeLimit>(200); },
       [&] { limit_.reset(); }, "File too large"},
      // Its folder gone: there is nowhere to write the new file.
      {"no folder",
       [&] {
         std::filesystem::rename(folder.path_without_slash(),
                                 folder.path_without_slash() + ".away");
       },
       [&] {
         // Moving the folder back also brings back the old settings file, which the checks below
         // read.
         std::filesystem::rename(folder.path_without_slash() + ".away",
                                 folder.path_without_slash());
       },
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    // The row before has already applied port 4321 and switched the command off, so both are put
    // back for the new row to have something to change.
    state.server.SetPort(1234);
    state.commands[CMD_PLAY].enabled = true;
    // Gives the row a good file to compare with, and shows that saving works until it is broken on
    // purpose.
    ASSERT_TRUE(state.SaveAll());
    const std::string before = testing_support::ReadFile(state.file.FilePath());

    c.break_saving();
    ::testing::internal::CaptureStderr();
    Page page = Run("settings&edit=Edit&nPortNum=4321&nCmd0=disabled&nCmd21=enabled");
    const std::string told = ::testing::internal::GetCapturedStderr();
    // Mended before the checks, because they read the settings file and list its folder.
    c.mend();

    EXPECT_EQ(page.kind, "message") << c.what;
    EXPECT_EQ(page.message, "The Settings Could Not Be Saved") << c.what;
    EXPECT_NE(told.find("Quelvar: the settings could not be saved to " + state.file.FilePath() +
                        ": " + c.reason),
              std::string::npos)
        << c.what << ": " << told;
    // Applied nonetheless.
    EXPECT_EQ(state.server.nPortNum, 4321) << c.what;
    EXPECT_FALSE(state.commands[CMD_PLAY].enabled) << c.what;
    // The old content must survive in full: a save that wrote straight into the file would leave
    // it cut short at the size limit.
    EXPECT_EQ(testing_support::ReadFile(state.file.FilePath()), before) << c.what;
    // A failed save must not leave its temporary file behind. Searching backwards from position 0
    // gives 0 just when the name starts with the prefix.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      EXPECT_NE(entry.path().filename().string().rfind("gen_quelvar.dat.tmp-", 0), 0u)
          << c.what << ": " << entry.path() << " was left";
    }
  }
}

}  // namespace
