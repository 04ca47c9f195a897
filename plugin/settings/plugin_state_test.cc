/*
 * Takes a whole PluginState through its settings file and back. A test points the state at the
 * fixture's folder and calls LoadAll; it may then change settings, call SaveAll, and check either
 * the raw text of the file or a second state loaded from it. The folder has to be set before
 * loading, because defaults such as the stylesheet and log paths are built from it. Other tests
 * put an unusual file in place first, or use fork to get the id of a finished process or a saving
 * process that can be killed.
 */
#include "plugin/settings/plugin_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/profile.h"
#include "plugin/settings/password_hash.h"
#include "testing/file_contents.h"
#include "testing/ipv4_address.h"
#include "testing/settings_file_fixture.h"

namespace {

using testing_support::Ipv4;

// The keys of the section, in file order.
std::vector<std::string> KeysOf(const std::string& text) {
  // The order SettingLines gives is kept, so comparing two results also checks the order of the
  // keys, not just which ones are present.
  std::vector<std::string> keys;
  for (const auto& line : testing_support::SettingLines(text)) keys.push_back(line.first);
  return keys;
}

// Adds two helpers to the settings file fixture. Point must run before LoadAll or SaveAll, since
// the state knows its file name but not the folder. TemporaryFilesLeft lets a test tell whether a
// save cleaned up after itself, which the settings file alone cannot show.
class PluginStateTest : public settings_test::SettingsFileTest {
 protected:
  // The folder alone, as the plug-in sets it: the file name is the state's own.
  void Point(PluginState& state) const { state.file.SetDirectory(folder()); }
  // The temporary files beside the settings file: what a save killed before
  // its file was in place leaves behind.
  int TemporaryFilesLeft() const {
    // The name is built from the state's own constant, so the settings file itself does not match:
    // it lacks the ".tmp-" part.
    const std::string prefix = std::string(PluginState::kSettingsFileName) + ".tmp-";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      // rfind with position 0 can match only at the very start, which makes it a prefix test; the
      // true or false result is added as 1 or 0.
      count += entry.path().filename().string().rfind(prefix, 0) == 0;
    }
    return count;
  }
};

// Without a file LoadAll must still fill in usable values: a user name, a working password, full
// paths and a parsed song format, with nothing created on disk.
TEST_F(PluginStateTest, FirstStartWithoutAFile) {
  PluginState state;
  // The name is there before Point is called, which is why the folder alone is enough to locate
  // the file.
  EXPECT_EQ(state.file.FileName(), "gen_quelvar.dat");
  Point(state);
  state.LoadAll();
  EXPECT_EQ(FileText(), "<none>");  // loading writes nothing

  EXPECT_FALSE(state.access.bIsPluginEnabled);
  EXPECT_FALSE(state.access.bRequireLogin);
  EXPECT_FALSE(state.response.bLogEnabled);
  EXPECT_FALSE(state.lists.bClearQueue);
  EXPECT_FALSE(state.lists.bClearBlock);
  EXPECT_FALSE(state.lists.bPermBlock);
  EXPECT_FALSE(state.lists.bLoginSaved);
  EXPECT_STREQ(state.access.szUserName, "admin");
  EXPECT_TRUE(state.access.CheckPassword(AccessSettings::kDefaultPassword));
  EXPECT_EQ(state.server.nPortNum, 0);
  EXPECT_EQ(state.dialog.nTabPos, 0);
  EXPECT_EQ(state.response.nResponseFormat, 0);
  EXPECT_EQ(state.response.nTimeFormat, 0);
  EXPECT_EQ(std::string(state.response.szStylesheet), folder() + "Quelvar_HTML/stylesheet.css");
  EXPECT_EQ(std::string(state.response.szLogFile), folder() + "Quelvar_Logfile.txt");
  EXPECT_STREQ(state.response.szExtendedFormat,
               "$playlist_id$$song_artist$$song_title$$song_album$");
  // The default format holds four tokens, so a count of 4 shows that the format was parsed into
  // the field list and not merely stored as text.
  EXPECT_EQ(state.response.fieldLists.List(INFO_EXTENDED).size(), 4u);
  for (const CommandEntry& entry : state.commands) EXPECT_TRUE(entry.enabled) << entry.name;
  EXPECT_TRUE(state.lists.blockList.Empty());
  EXPECT_EQ(state.lists.loginList.Size(), 0u);
  EXPECT_TRUE(state.lists.songQueue.Empty());
}

TEST_F(PluginStateTest, FirstSaveWritesEveryKeyInGroupOrder) {
  PluginState state;
  Point(state);
  state.LoadAll();
  state.SaveAll();

  // ALLOWED_HOSTS, the host names requests may give besides addresses and
  // the machine's own, came with the Host check, and the flags of seek,
  // status, move, art, events, search, browse and add (ids 22 to 29) with those commands; the rest
  // is as it was.
  std::vector<std::string> expected = {
      "ENABLED",          "REQUIRE_LOGIN",        "USERNAME",   "PASSWORD",
      "PORT_NUMBER",      "ALLOWED_HOSTS",        "TAB_POS",    "CLEAR_SONG_QUEUE",
      "CLEAR_BLOCK_LIST", "PERMANENT_BLOCK_LIST", "SAVE_LOGIN", "QUEUE_LEN"};
  // The ids run from 0 to 29, one flag each, and COMMAND_NUM follows them with the value 30. A new
  // command changes both this bound and that value.
  for (int id = 0; id < 30; ++id) expected.push_back("COMMAND" + std::to_string(id) + "_ACTIVE");
  for (const char* key :
       {"COMMAND_NUM", "ENABLE_LOG", "OUTPUT_FORMAT", "TIME_FORMAT", "STYLESHEET",
        "STYLESHEET_FROM_WEB", "LOGFILE", "LOGFILE_FROM_WEB", "EXTENDED_FORMAT"}) {
    expected.push_back(key);
  }
  const std::string text = FileText();
  // The header must be at offset 0, so a newly made file has nothing in front of its section.
  EXPECT_EQ(text.rfind("[Winamp Quelvar]\n", 0), 0u) << text;
  EXPECT_EQ(KeysOf(text), expected) << text;

  EXPECT_EQ(Value("ENABLED"), "0");
  EXPECT_EQ(Value("USERNAME"), "admin");
  // Even the default password is written as a hash. Only its form is checked here; whether it
  // accepts the right password is tested by loading it again.
  EXPECT_TRUE(IsPasswordHash(Value("PASSWORD")));
  EXPECT_EQ(Value("PORT_NUMBER"), "0");
  // A length of 0 also means that no QUEUE0 key may appear, which the full key list above has
  // already checked.
  EXPECT_EQ(Value("QUEUE_LEN"), "0");
  EXPECT_EQ(Value("COMMAND7_ACTIVE"), "1");
  EXPECT_EQ(Value("COMMAND_NUM"), "30");
  EXPECT_EQ(Value("STYLESHEET"), folder() + "Quelvar_HTML/stylesheet.css");
  EXPECT_EQ(Value("EXTENDED_FORMAT"), "$playlist_id$$song_artist$$song_title$$song_album$");
  EXPECT_EQ(TemporaryFilesLeft(), 0);
}

// Sets values that differ from the defaults, so that a setting which was not saved or not loaded
// shows up as its default after the restart.
TEST_F(PluginStateTest, EverySettingSurvivesARestart) {
  {
    // This state is destroyed at the end of the block, before the next one is made, so the values
    // can reach the second state only through the file.
    PluginState state;
    Point(state);
    state.LoadAll();
    state.access.bIsPluginEnabled = true;
    state.access.bRequireLogin = true;
    state.access.SetUserName("a-user-name-of-30-characters.x");
    state.access.SetPassword("Pass word");
    state.server.SetPort(70000);
    state.dialog.nTabPos = 4;
    state.lists.bClearQueue = true;
    state.lists.bPermBlock = true;
    state.lists.bLoginSaved = true;
    state.lists.blockList.Add("/m/b.mp3");
    state.lists.loginList.Add(Ipv4("192.168.1.20"));
    // The positions are queued as 3 then 1, out of numeric order, so a queue that came back sorted
    // would fail the comparison below.
    state.lists.songQueue.Enqueue(3);
    state.lists.songQueue.Enqueue(1);
    state.commands[CMD_SETTINGS].enabled = false;
    state.response.bLogEnabled = true;
    state.response.nResponseFormat = FORMAT_XML;
    state.response.nTimeFormat = 1;
    // The path lies outside the plug-in's folder and is still stored as given: the web rule is
    // applied when the stylesheet is read, not when its path is set or saved.
    state.SetStylesheetFromWeb("/srv/s.css");
    state.SetLogFile("/srv/l.txt");
    state.response.SetExtendedFormat("$song_year$");
    state.SaveAll();
  }
  PluginState state;
  Point(state);
  state.LoadAll();
  EXPECT_TRUE(state.access.bIsPluginEnabled);
  EXPECT_TRUE(state.access.bRequireLogin);
  EXPECT_STREQ(state.access.szUserName, "a-user-name-of-30-characters.x");
  EXPECT_TRUE(state.access.CheckPassword("Pass word"));
  EXPECT_EQ(state.server.nPortNum, 70000);
  // The setting keeps 70000, but a port in a socket address has 16 bits, so the address holds
  // 70000 - 65536 = 4464. ntohs turns it back from network byte order for the comparison.
  EXPECT_EQ(ntohs(state.server.addrListen.sin_port), 4464);
  EXPECT_EQ(state.dialog.nTabPos, 4);
  EXPECT_TRUE(state.lists.bClearQueue);
  // This flag was left alone above, so it shows that its two neighbours were not loaded into it by
  // mistake.
  EXPECT_FALSE(state.lists.bClearBlock);
  EXPECT_TRUE(state.lists.blockList.Contains("/m/b.mp3"));
  EXPECT_TRUE(state.lists.loginList.Contains(Ipv4("192.168.1.20")));
  // The queue comes back although bClearQueue was saved as on: loading does not act on that flag.
  EXPECT_EQ(std::vector<int>(state.lists.songQueue.begin(), state.lists.songQueue.end()),
            (std::vector<int>{3, 1}));
  EXPECT_FALSE(state.commands[CMD_SETTINGS].enabled);
  EXPECT_TRUE(state.commands[CMD_PLAY].enabled);
  EXPECT_TRUE(state.response.bLogEnabled);
  EXPECT_EQ(state.response.nResponseFormat, FORMAT_XML);
  EXPECT_EQ(state.response.nTimeFormat, 1);
  EXPECT_STREQ(state.response.szStylesheet, "/srv/s.css");
  EXPECT_TRUE(state.response.bStylesheetFromWeb);  // and so still held to the web rule
  EXPECT_STREQ(state.response.szLogFile, "/srv/l.txt");
  EXPECT_STREQ(state.response.szExtendedFormat, "$song_year$");
}

// A settings file its owner made read-only locks the settings: a save is
// lost, and the file keeps what it held.
TEST_F(PluginStateTest, ReadOnlyFileIsNotRewrittenBySaveAll) {
  // File permissions do not hold root back, so under root the save would go through and the test
  // would fail for no fault of the code.
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  WriteFileText("[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=8080\n");
  ASSERT_EQ(chmod(Path().c_str(), 0444), 0);
  const std::string before = FileText();
  PluginState state;
  Point(state);
  state.LoadAll();
  // The new port differs from the 8080 in the file, so a save that did go through would change the
  // text.
  state.server.SetPort(9090);
  state.SaveAll();
  EXPECT_EQ(FileText(), before);
}

// Only a regular file of at most IniStore::kMaxFileBytes is read. Anything
// else in its place is told on standard error, every setting takes its
// default, and no save replaces it: it is not the plug-in's to overwrite.
TEST_F(PluginStateTest, AFileTooLargeOrNotRegularIsNeitherReadNorSavedOver) {
  const std::string section = "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=8080\n";
  const struct {
    const char* what;
    // It returns void because an ASSERT macro leaves its function with a plain return. A failure
    // therefore ends only this function, and the loop goes on.
    std::function<void(const std::string&)> make;  // makes the settings file at the path
    bool read;
  } cases[] = {
      {"a 10 MB file",
       [&](const std::string& path) {
         // The text starts with a valid section and the rest is one long comment line, so the size
         // of 10 MB is the only reason to refuse it.
         ASSERT_TRUE(testing_support::WriteFile(path, section + std::string(10 << 20, ';')));
       },
       false},
      {"a file of the largest size read",
       [&](const std::string& path) {
         std::string text = section;
         // Padding with line ends brings the file to exactly the limit without adding any setting,
         // which tests that the limit itself is still allowed.
         text.resize(IniStore::kMaxFileBytes, '\n');
         ASSERT_TRUE(testing_support::WriteFile(path, text));
       },
       true},
      {"a link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }, false},
      {"a folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, false},
  };
  for (const auto& c : cases) {
    // remove_all deals with whatever the last case left, be it a file, a folder or nothing, and
    // removes a link without touching its target.
    std::filesystem::remove_all(Path());
    c.make(Path());
    // For the link this is the time of /dev/zero, since last_write_time follows links. Whether the
    // link itself survives is checked after the loop.
    const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(Path());
    PluginState state;
    Point(state);
    ::testing::internal::CaptureStderr();
    state.LoadAll();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.access.bIsPluginEnabled, c.read) << c.what;
    // The port is 8080 only if the section was read; otherwise it is the default 0, which shows
    // that no part of a refused file was used.
    EXPECT_EQ(state.server.nPortNum, c.read ? 8080 : 0) << c.what;
    if (c.read) {
      EXPECT_EQ(told, "") << c.what;
      continue;
    }
    EXPECT_NE(told.find("Quelvar: the settings file " + Path() + " was not read"),
              std::string::npos)
        << c.what << ": " << told;
    // Changes a setting first, so the refused save has something new to write.
    state.server.SetPort(9090);
    std::string error;
    EXPECT_FALSE(state.SaveAll(&error)) << c.what;
    EXPECT_NE(error.find("the file was not read"), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(std::filesystem::last_write_time(Path()), stamp) << c.what;
    // A refused save must not leave a temporary file beside the one it would not replace.
    EXPECT_EQ(TemporaryFilesLeft(), 0) << c.what;
  }
  // The link is still the link.
  std::filesystem::remove_all(Path());
  ASSERT_EQ(symlink("/dev/zero", Path().c_str()), 0);
  PluginState state;
  Point(state);
  ::testing::internal::CaptureStderr();
  state.LoadAll();
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(state.SaveAll());
  // read_symlink looks at the link and not its target. Had a save renamed a regular file over it,
  // this call would throw instead of giving the path.
  EXPECT_EQ(std::filesystem::read_symlink(Path()), "/dev/zero");
}

// A save killed between writing its temporary file and renaming it leaves
// that file behind; the next start removes it (its process is gone).
TEST_F(PluginStateTest, StartingRemovesWhatAKilledSaveLeft) {
  // The child serves only to supply a process id that was real and is now finished.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  // _exit skips the exit handlers and output buffers copied from the parent, which a normal exit
  // would run and flush a second time.
  if (gone == 0) _exit(0);
  // A finished child still counts as an existing process until it is waited for, so this has to
  // come before the load.
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  WriteFileText("[Winamp Quelvar]\nENABLED=1\n");
  // The names take the form of the settings path, ".tmp-", the process id, "-" and a number. Two
  // of them show that the clean-up does not stop at the first.
  for (int n : {0, 1}) {
    ASSERT_TRUE(testing_support::WriteFile(
        Path() + ".tmp-" + std::to_string(gone) + "-" + std::to_string(n),
        "[Winamp Quelvar]\nENA"));
  }
  ASSERT_EQ(TemporaryFilesLeft(), 2);
  PluginState state;
  Point(state);
  state.LoadAll();
  EXPECT_EQ(TemporaryFilesLeft(), 0);
  EXPECT_TRUE(state.access.bIsPluginEnabled);
}

// A number other than 0 counts as on, and the save writes the flag as 1 instead of keeping the 5.
TEST_F(PluginStateTest, EnabledFiveIsOnAndWrittenBackAsOne) {
  WriteFileText("[Winamp Quelvar]\nENABLED=5\n");
  PluginState state;
  Point(state);
  state.LoadAll();
  EXPECT_TRUE(state.access.bIsPluginEnabled);
  state.SaveAll();
  EXPECT_EQ(Value("ENABLED"), "1");
}

// The flags count only up to COMMAND_NUM. With that key missing, 22 flags that say off are ignored
// and each command stays enabled.
TEST_F(PluginStateTest, WithoutCommandNumNoFlagIsRead) {
  std::string file = "[Winamp Quelvar]\n";
  for (int id = 0; id < 22; ++id) file += "COMMAND" + std::to_string(id) + "_ACTIVE=0\n";
  WriteFileText(file);
  PluginState state;
  Point(state);
  state.LoadAll();
  for (const CommandEntry& entry : state.commands) EXPECT_TRUE(entry.enabled) << entry.name;
}

TEST_F(PluginStateTest, AFileFromAnotherWriterLoadsAndKeepsItsOtherParts) {
  // Uses the same key names with other values, so reading from the wrong section would give a
  // disabled plug-in on port 1.
  const std::string other_section = "[Other Plugin]\r\nENABLED=0\r\nPORT_NUMBER=1\r\n";
  WriteFileText("; written by hand\r\n" + other_section +
                "\r\n"
                "[winamp quelvar]\r\n"
                "  enabled = 1\r\n"
                "Port_Number=8080\r\n"
                "\r\n"
                "USERNAME = carol \r\n"
                "PASSWORD=plain pw\r\n"
                "QUEUE_LEN=2\r\n"
                "QUEUE0=4\r\n"
                "QUEUE1=2\r\n"
                "COMMAND_NUM=4\r\n"
                "command2_active = 1\r\n"
                "COMMAND3_ACTIVE=0\r\n"
                "COMMAND4_ACTIVE=0\r\n"
                "OUTPUT_FORMAT=1\r\n"
                "[Trailing]\r\n"
                "X=1\r\n");
  PluginState state;
  Point(state);
  state.LoadAll();
  // Section and key names match whatever their case, and spaces around a key or value are dropped:
  // "  enabled = 1" is read as ENABLED with the value 1.
  EXPECT_TRUE(state.access.bIsPluginEnabled);
  EXPECT_EQ(state.server.nPortNum, 8080);
  EXPECT_STREQ(state.access.szUserName, "carol");
  EXPECT_TRUE(state.access.CheckPassword("plain pw"));
  EXPECT_EQ(std::vector<int>(state.lists.songQueue.begin(), state.lists.songQueue.end()),
            (std::vector<int>{4, 2}));
  // The count covers ids 0 to 3: a missing flag among them is off, id 4 is
  // not read at all.
  EXPECT_FALSE(state.commands[CMD_PLAY].enabled);
  EXPECT_FALSE(state.commands[CMD_STOP].enabled);
  EXPECT_TRUE(state.commands[CMD_NEXT].enabled);
  EXPECT_FALSE(state.commands[CMD_PREV].enabled);
  EXPECT_TRUE(state.commands[CMD_QUEUE].enabled);
  EXPECT_EQ(state.response.nResponseFormat, 1);

  state.SaveAll();
  const std::string text = FileText();
  // What stands before the plug-in's section must come through the save byte for byte, including
  // its carriage returns.
  EXPECT_EQ(text.rfind("; written by hand\r\n" + other_section, 0), 0u) << text;
  EXPECT_NE(text.find("[Trailing]\r\nX=1\r\n"), std::string::npos) << text;
  // The plain password was accepted on loading, but the save replaces it with a hash, so the text
  // must be gone from the file.
  EXPECT_EQ(text.find("plain pw"), std::string::npos) << text;
  // EXTENDED_FORMAT was not in the file before, so this line was added by the save. It must end in
  // "\r\n" like the others: the '\r' is directly before the '\n'.
  EXPECT_EQ(text.find('\n', text.find("EXTENDED_FORMAT")) - 1,
            text.find('\r', text.find("EXTENDED_FORMAT")));  // its own line ends kept

  // A second load checks the password through the hash that was just written, not the plain text
  // the first load found.
  PluginState again;
  Point(again);
  again.LoadAll();
  EXPECT_TRUE(again.access.CheckPassword("plain pw"));
  EXPECT_EQ(again.server.nPortNum, 8080);
}

// Two complete settings that a saving process switches between; after it is
// killed the file must hold one of them whole.
struct Snapshot {
  bool enabled;
  int port;
  const char* user;
  const char* password;
  // Compared in order, as is the block list; the users below are compared as a set.
  std::vector<int> queue;
  std::vector<std::string> blocked;
  std::vector<const char*> users;
  bool pause_enabled;
  // Has to be in normalised form already, because Matches compares it with the text the state
  // stores after parsing.
  const char* format;
};

// The two snapshots differ in every field, so a file that mixed old and new values would match
// neither of them.
const Snapshot kFirst = {true,
                         8080,
                         "alice",
                         "first pw",
                         {5, 6, 7, 8, 9},
                         {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"},
                         {"10.0.0.1", "10.0.0.2"},
                         true,
                         "$song_title$"};
const Snapshot kSecond = {false,        9090,   "bob",
                          "second pw",  {1, 2}, {"/m/z.mp3"},
                          {"10.0.0.9"}, false,  "$song_year$$song_genre$"};

// Adds to the queue and the lists without emptying them, so the state must have empty ones, as
// after a load without a file. On a used state the old entries would stay and Matches would fail.
void Apply(const Snapshot& s, PluginState& state) {
  state.access.bIsPluginEnabled = s.enabled;
  state.server.SetPort(s.port);
  state.access.SetUserName(s.user);
  state.access.SetPassword(s.password);
  state.lists.bPermBlock = true;
  state.lists.bLoginSaved = true;
  for (int p : s.queue) state.lists.songQueue.Enqueue(p);
  for (const std::string& name : s.blocked) state.lists.blockList.Add(name);
  for (const char* a : s.users) state.lists.loginList.Add(Ipv4(a));
  state.commands[CMD_PAUSE].enabled = s.pause_enabled;
  state.response.SetExtendedFormat(s.format);
}

// Users are compared as sets, so the order in which the login list gives its addresses does not
// matter. The password is checked against the stored hash, and last, so that it is tried only when
// everything else agrees.
bool Matches(const Snapshot& s, const PluginState& state) {
  std::set<std::uint32_t> users;
  for (const char* a : s.users) users.insert(Ipv4(a));
  return state.access.bIsPluginEnabled == s.enabled && state.server.nPortNum == s.port &&
         std::string(state.access.szUserName) == s.user &&
         std::vector<int>(state.lists.songQueue.begin(), state.lists.songQueue.end()) == s.queue &&
         std::vector<std::string>(state.lists.blockList.begin(), state.lists.blockList.end()) ==
             s.blocked &&
         std::set<std::uint32_t>(state.lists.loginList.begin(), state.lists.loginList.end()) ==
             users &&
         state.commands[CMD_PAUSE].enabled == s.pause_enabled &&
         std::string(state.response.szExtendedFormat) == s.format &&
         state.access.CheckPassword(s.password);
}

TEST_F(PluginStateTest, KilledInTheMiddleOfSavingLeavesACompleteFile) {
  // Both states are loaded and filled before any fork, so each child starts with its own copy of
  // them in memory and only has to save.
  PluginState first;
  PluginState second;
  for (PluginState* state : {&first, &second}) {
    Point(*state);
    state->LoadAll();
  }
  Apply(kFirst, first);
  Apply(kSecond, second);
  // A complete file must exist before the first kill, since a child may die before it has finished
  // any save.
  first.SaveAll();
  // Taken once, with the first settings in the file; the loop expects the same keys in the same
  // order whichever settings it finds.
  const std::vector<std::string> all_keys = KeysOf(FileText());

  std::mt19937 random(20061);
  // Up to 60 ms, 30 ms on average, so the three seconds allow for roughly a hundred kills at
  // various points of the save loop.
  std::uniform_int_distribution<int> delay_us(0, 60000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int kills = 0;
  int kills_inside_a_save = 0;
  int first_seen = 0;
  int second_seen = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(30);  // never outlive a parent that died
      // The loop has no way out, so the child cannot return into the test framework and run the
      // rest of the tests a second time.
      for (;;) {
        second.SaveAll();
        first.SaveAll();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a save.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure that it was this signal that ended the child, and not a crash or the alarm.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ++kills;
    if (TemporaryFilesLeft() > kills_inside_a_save) ++kills_inside_a_save;

    // Checks the raw text before loading, because a load would fill in defaults for missing keys
    // and could hide a file that was cut short.
    ASSERT_EQ(KeysOf(FileText()), all_keys) << "after kill " << kills;
    PluginState loaded;
    Point(loaded);
    loaded.LoadAll();
    const bool is_first = Matches(kFirst, loaded);
    const bool is_second = Matches(kSecond, loaded);
    ASSERT_TRUE(is_first || is_second) << "after kill " << kills << ":\n" << FileText();
    first_seen += is_first;
    second_seen += is_second;
  }
  std::printf(
      "%d kills, %d inside a save (a temporary file left); found the first settings %d "
      "times, the second %d times\n",
      kills, kills_inside_a_save, first_seen, second_seen);
  // The kills must have landed inside saves, and on both sides of a commit.
  EXPECT_GT(kills_inside_a_save, 0);
  EXPECT_GT(first_seen, 0);
  // Only the children save the second settings, so finding them proves that a child's save reached
  // the file. The first could also be left from the save before the loop.
  EXPECT_GT(second_seen, 0);
}

}  // namespace
