#include "plugin/settings/command_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/profile.h"
#include "testing/settings_file_fixture.h"

namespace {

// The one group's rows of the settings table, loaded and saved alone.
struct Table : Settings {
  void Load() { LoadFields(*this, IniStore::Snapshot(file), SettingsGroup::kCommands); }
  void Save() {
    IniStore::WriteBatch batch(file);
    SaveFields(*this, batch, SettingsGroup::kCommands);
    EXPECT_TRUE(batch.Commit());
  }
};

class CommandTableTest : public settings_test::SettingsFileTest {
 protected:
  CommandTableTest() { Point(table_); }

  int Stored(const char* key) const {
    // The default -7 marks a missing key. Flags are written as 0 or 1 and the count as 22, so it
    // cannot be mistaken for a stored value.
    return platform::GetPrivateProfileInt(IniStore::kSection, key, -7, Path().c_str());
  }

  Table table_;
};

TEST_F(CommandTableTest, EntriesInIdOrderAllEnabledBeforeLoading) {
  const char* names[] = {"play",    "stop",         "next",         "prev",           "queue",
                         "current", "show_queue",   "playlist",     "block",          "show_block",
                         "connect", "load",         "pause",        "shuffle",        "repeat",
                         "logout",  "remove_queue", "remove_block", "clear_playlist", "remove",
                         "volume",  "settings",     "seek",         "status",         "move",
                         "art",     "events",       "search",       "browse",         "add"};
  for (int id = 0; id < CommandTable::kCommandCount; ++id) {
    EXPECT_EQ(table_.commands[id].id, id);
    EXPECT_STREQ(table_.commands[id].name, names[id]);
    EXPECT_STREQ(CommandName(id), names[id]);
    EXPECT_TRUE(table_.commands[id].enabled) << names[id];
  }
  EXPECT_STREQ(CommandName(-1), "");
  EXPECT_STREQ(CommandName(CommandTable::kCommandCount), "");
}

TEST_F(CommandTableTest, FindCommand) {
  const struct {
    const char* name;
    int id;
  } cases[] = {
      {"Volume", 20},  {"VOLUME", 20},
      {"volume", 20},  {"PLAY", 0},
      {"Play", 0},     {"settings", 21},
      {"Search", 27},  {"browse", 28},
      {"ADD", 29},     {"clear_playlist", 18},
      {"remove", 19},  {"remove_queue", 16},
      {"volumes", -1}, {"", -1},
      {"volume ", -1}, {"play ", -1},
      {"pla", -1},     {" play", -1},
      {"nosuch", -1},  {"seek", 22},
      {"Status", 23},  {"MOVE", 24},
      {"moves", -1},   {"art", 25},
      {"ART", 25},     {"events", 26},
      {"event", -1},   {"search", 27},
      {"Browse", 28},  {"add", 29},
  };
  for (const auto& c : cases)
    EXPECT_EQ(table_.commands.FindCommand(c.name), c.id) << '"' << c.name << '"';

  // The flag plays no part in finding a command.
  table_.commands[CMD_VOLUME].enabled = false;
  EXPECT_EQ(table_.commands.FindCommand("volume"), CMD_VOLUME);
}

TEST_F(CommandTableTest, SetEnabledWritesItsKeyAtOnce) {
  EXPECT_EQ(table_.commands.SetEnabled("Remove_Block", false, table_.file), CMD_REMOVE_BLOCK);
  EXPECT_FALSE(table_.commands[CMD_REMOVE_BLOCK].enabled);
  EXPECT_EQ(Stored("COMMAND17_ACTIVE"), 0);
  // Nothing but that key.
  EXPECT_EQ(Stored("COMMAND16_ACTIVE"), -7);
  EXPECT_EQ(Stored("COMMAND_NUM"), -7);

  EXPECT_EQ(table_.commands.SetEnabled("REMOVE_BLOCK", true, table_.file), CMD_REMOVE_BLOCK);
  EXPECT_EQ(Stored("COMMAND17_ACTIVE"), 1);
}

// The flag is set either way; the caller learns why the file kept the old one.
TEST_F(CommandTableTest, SetEnabledSaysWhyItsKeyWasNotStored) {
  std::filesystem::create_directory(Path());
  std::string error;
  EXPECT_EQ(table_.commands.SetEnabled("play", false, table_.file, &error), CMD_PLAY);
  EXPECT_FALSE(table_.commands[CMD_PLAY].enabled);
  EXPECT_EQ(error, "the file was not read: it is not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(CommandTableTest, SetEnabledOfUnknownNameWritesNothing) {
  EXPECT_EQ(table_.commands.SetEnabled("nosuch", false, table_.file), -1);
  EXPECT_EQ(table_.commands.SetEnabled("", false, table_.file), -1);
  // SetEnabled returns before it opens a save batch, so not even an empty file appears.
  EXPECT_FALSE(platform::FileOrFolderExists(table_.file.FilePath().c_str()));
  for (const CommandEntry& entry : table_.commands) EXPECT_TRUE(entry.enabled);
}

TEST_F(CommandTableTest, SaveWritesAllFlagsThenTheCount) {
  table_.commands[CMD_PAUSE].enabled = false;
  table_.Save();
  const std::string text = FileText();
  std::string expected = "[Winamp Quelvar]\n";
  for (int id = 0; id < CommandTable::kCommandCount; ++id) {
    expected += "COMMAND" + std::to_string(id) + "_ACTIVE=" + (id == CMD_PAUSE ? "0" : "1") + "\n";
  }
  expected += "COMMAND_NUM=30\n";
  EXPECT_EQ(text, expected);
}

TEST_F(CommandTableTest, LoadReadsOnlyTheFlagsTheCountCovers) {
  const struct {
    const char* count_line;  // COMMAND_NUM, or nothing
    int flags_read;
  } cases[] = {{"", 0},
               {"COMMAND_NUM=0\n", 0},
               {"COMMAND_NUM=-3\n", 0},
               {"COMMAND_NUM=5\n", 5},
               // Written before seek, status, move, art, events, search, browse and add: they come
               // at their default, on.
               {"COMMAND_NUM=22\n", 22},
               {"COMMAND_NUM=30\n", 30},
               {"COMMAND_NUM=40\n", 30}};
  for (const auto& c : cases) {
    // Every flag off in the file, and flags for ids that do not exist.
    std::string file = "[Winamp Quelvar]\n";
    for (int id = 0; id < 40; ++id) file += "COMMAND" + std::to_string(id) + "_ACTIVE=0\n";
    file += c.count_line;
    WriteFileText(file);
    Table table;
    Point(table);
    table.Load();
    for (int id = 0; id < CommandTable::kCommandCount; ++id) {
      EXPECT_EQ(table.commands[id].enabled, id >= c.flags_read) << c.count_line << " id " << id;
    }
  }
}

TEST_F(CommandTableTest, AnyNonZeroFlagIsOn) {
  WriteFileText(
      "[Winamp "
      "Quelvar]\nCOMMAND_NUM=3\nCOMMAND0_ACTIVE=5\nCOMMAND1_ACTIVE=-1\nCOMMAND2_ACTIVE=0\n");
  table_.Load();
  EXPECT_TRUE(table_.commands[0].enabled);
  EXPECT_TRUE(table_.commands[1].enabled);
  EXPECT_FALSE(table_.commands[2].enabled);
  table_.Save();
  EXPECT_EQ(Stored("COMMAND0_ACTIVE"), 1);
  EXPECT_EQ(Stored("COMMAND1_ACTIVE"), 1);
}

}  // namespace
