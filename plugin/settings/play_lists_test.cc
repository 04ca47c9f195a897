#include "plugin/settings/play_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ipv4_address.h"
#include "testing/settings_file_fixture.h"

namespace {

// The one group's rows of the settings table, loaded and saved alone.
struct Lists : Settings {
  void Load() { LoadFields(*this, IniStore::Snapshot(file), SettingsGroup::kLists); }
  void Save() {
    IniStore::WriteBatch batch(file);
    SaveFields(*this, batch, SettingsGroup::kLists);
    EXPECT_TRUE(batch.Commit());
  }
};

using testing_support::Ipv4;

std::vector<std::string> Names(const BlockList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}
std::vector<int> Entries(const SongQueue& q) { return std::vector<int>(q.begin(), q.end()); }
std::vector<std::uint32_t> Addresses(const LoginList& l) {
  return std::vector<std::uint32_t>(l.begin(), l.end());
}

using PlayListsFileTest = settings_test::SettingsFileTest;

TEST_F(PlayListsFileTest, PermanentBlockListIsSavedInItsOrderAndItsKeysOutliveTheFlag) {
  Lists saved;
  Point(saved);
  saved.lists.bPermBlock = true;
  for (const char* name : {"/m/beta.mp3", "/m/Alpha.mp3", "/m/gamma.mp3"})
    saved.lists.blockList.Add(name);
  saved.Save();
  EXPECT_EQ(Value("PERMANENT_BLOCK_LIST"), "1");
  EXPECT_EQ(Value("BLOCK_LEN"), "3");
  EXPECT_EQ(Value("BLOCK0"), "/m/Alpha.mp3");
  EXPECT_EQ(Value("BLOCK1"), "/m/beta.mp3");
  EXPECT_EQ(Value("BLOCK2"), "/m/gamma.mp3");

  saved.lists.bPermBlock = false;
  saved.lists.blockList.Remove("/m/beta.mp3");
  saved.Save();
  EXPECT_EQ(Value("PERMANENT_BLOCK_LIST"), "0");
  EXPECT_EQ(Value("BLOCK_LEN"), "3");
  EXPECT_EQ(Value("BLOCK1"), "/m/beta.mp3");

  // Read whatever the flag says.
  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_FALSE(loaded.lists.bPermBlock);
  EXPECT_EQ(Names(loaded.lists.blockList),
            (std::vector<std::string>{"/m/Alpha.mp3", "/m/beta.mp3", "/m/gamma.mp3"}));
}

TEST_F(PlayListsFileTest, SavedLoginsAreReadOnlyWhileTheFlagIsOn) {
  Lists saved;
  Point(saved);
  saved.lists.bLoginSaved = true;
  // The list runs from the newest address to the oldest, so the one added last becomes USER0.
  saved.lists.loginList.Add(Ipv4("10.0.0.1"));
  saved.lists.loginList.Add(Ipv4("10.0.0.200"));
  saved.Save();
  EXPECT_EQ(Value("SAVE_LOGIN"), "1");
  EXPECT_EQ(Value("USER_LEN"), "2");
  EXPECT_EQ(Value("USER0"), "10.0.0.200");
  EXPECT_EQ(Value("USER1"), "10.0.0.1");

  Lists on;
  Point(on);
  on.Load();
  // USER1 is read and added first, then USER0, which puts the newest address in front again.
  // Reading from the start would turn the order round at each restart.
  EXPECT_EQ(Addresses(on.lists.loginList),
            (std::vector<std::uint32_t>{Ipv4("10.0.0.200"), Ipv4("10.0.0.1")}));

  // Neither the cleared list nor its size of 0 is written while the flag is off, so the old
  // addresses stay in the file.
  saved.lists.bLoginSaved = false;
  saved.lists.loginList.Clear();
  saved.Save();
  EXPECT_EQ(Value("SAVE_LOGIN"), "0");
  EXPECT_EQ(Value("USER_LEN"), "2");
  EXPECT_EQ(Value("USER0"), "10.0.0.200");

  Lists off;
  Point(off);
  off.Load();
  // The USER keys are still there, but LoadEntries passes over them because SAVE_LOGIN is 0.
  EXPECT_EQ(off.lists.loginList.Size(), 0u);
}

TEST_F(PlayListsFileTest, BothListFlagsOffWriteNoListKeysButTheQueue) {
  Lists saved;
  Point(saved);
  // Both lists hold an entry, so it is the flags that keep their keys out of the file and not a
  // lack of content.
  saved.lists.blockList.Add("/m/x.mp3");
  saved.lists.loginList.Add(Ipv4("10.1.1.1"));
  saved.Save();
  EXPECT_EQ(Value("BLOCK_LEN"), "<missing>");
  EXPECT_EQ(Value("BLOCK0"), "<missing>");
  EXPECT_EQ(Value("USER_LEN"), "<missing>");
  EXPECT_EQ(Value("USER0"), "<missing>");
  EXPECT_EQ(Value("QUEUE_LEN"), "0");
}

TEST_F(PlayListsFileTest, AShorterQueueLeavesItsOldKeysBehindTheCount) {
  Lists saved;
  Point(saved);
  for (int p : {10, 11, 12, 13, 14}) saved.lists.songQueue.Enqueue(p);
  saved.Save();
  saved.lists.songQueue.Clear();
  saved.lists.songQueue.Enqueue(3);
  saved.lists.songQueue.Enqueue(1);
  // This save writes QUEUE_LEN=2, QUEUE0 and QUEUE1. QUEUE2 to QUEUE4 keep 12, 13 and 14 from the
  // first save, and the count is what stops a load from reading them.
  saved.Save();
  EXPECT_EQ(Value("QUEUE_LEN"), "2");
  EXPECT_EQ(Value("QUEUE0"), "3");
  EXPECT_EQ(Value("QUEUE1"), "1");
  EXPECT_EQ(Value("QUEUE2"), "12");
  EXPECT_EQ(Value("QUEUE4"), "14");

  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_EQ(Entries(loaded.lists.songQueue), (std::vector<int>{3, 1}));
}

TEST_F(PlayListsFileTest, QueueRoundTripKeepsOrderAndRepeats) {
  Lists saved;
  Point(saved);
  // A song may be queued twice in a row, so the queue must not drop repeats as the block list
  // does.
  for (int p : {3, 3, 1}) saved.lists.songQueue.Enqueue(p);
  saved.Save();
  EXPECT_EQ(Value("QUEUE_LEN"), "3");
  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_EQ(Entries(loaded.lists.songQueue), (std::vector<int>{3, 3, 1}));
}

TEST_F(PlayListsFileTest, MissingOrEmptyEntryKeysAddNothing) {
  // A count covers keys; only those the file holds give entries. (Before,
  // each missing key invented one: an empty name, 255.255.255.255, position 0.)
  WriteSection(
      "SAVE_LOGIN=1\nBLOCK_LEN=3\nBLOCK0=/m/a.mp3\nBLOCK2=\nUSER_LEN=3\nUSER0=10.0.0.1\nUSER1=not "
      "an "
      "address\nQUEUE_LEN=3\nQUEUE1=9\nQUEUE2=\n");
  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_EQ(Names(loaded.lists.blockList), (std::vector<std::string>{"/m/a.mp3"}));
  // A value that is there but no address still reads as the conversion says.
  EXPECT_EQ(Addresses(loaded.lists.loginList),
            (std::vector<std::uint32_t>{0xFFFFFFFFu, Ipv4("10.0.0.1")}));
  EXPECT_EQ(Entries(loaded.lists.songQueue), (std::vector<int>{9}));
}

TEST_F(PlayListsFileTest, BlockKeysAreReadFromTheEnd) {
  // Of two names equal but for case, the one read first stays: the last key.
  WriteSection("BLOCK_LEN=2\nBLOCK0=/m/song.mp3\nBLOCK1=/M/SONG.MP3\n");
  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_EQ(Names(loaded.lists.blockList), (std::vector<std::string>{"/M/SONG.MP3"}));
}

TEST_F(PlayListsFileTest, FlagsAreOnForAnyNonZeroValue) {
  // The flags are read as numbers: 5 and -1 are not zero and so are on, while "x" has no digits
  // and reads as 0.
  WriteSection("CLEAR_SONG_QUEUE=5\nCLEAR_BLOCK_LIST=-1\nPERMANENT_BLOCK_LIST=0\nSAVE_LOGIN=x\n");
  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_TRUE(loaded.lists.bClearQueue);
  EXPECT_TRUE(loaded.lists.bClearBlock);
  EXPECT_FALSE(loaded.lists.bPermBlock);
  EXPECT_FALSE(loaded.lists.bLoginSaved);
  loaded.Save();
  // A save writes a flag as 0 or 1, so the 5 and the -1 do not survive it.
  EXPECT_EQ(Value("CLEAR_SONG_QUEUE"), "1");
  EXPECT_EQ(Value("CLEAR_BLOCK_LIST"), "1");
}

TEST_F(PlayListsFileTest, CountsThatAreZeroOrNegativeLoadNothing) {
  WriteSection(
      "SAVE_LOGIN=1\nBLOCK_LEN=-2\nBLOCK0=/m/"
      "a\nUSER_LEN=0\nUSER0=1.2.3.4\nQUEUE_LEN=-1\nQUEUE0=4\n");
  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_TRUE(loaded.lists.blockList.Empty());
  EXPECT_EQ(loaded.lists.loginList.Size(), 0u);
  EXPECT_TRUE(loaded.lists.songQueue.Empty());
}

TEST_F(PlayListsFileTest, LoadingAddsToTheListsAlreadyHeld) {
  WriteSection("BLOCK_LEN=1\nBLOCK0=/m/b\nQUEUE_LEN=1\nQUEUE0=2\n");
  Lists loaded;
  Point(loaded);
  loaded.lists.blockList.Add("/m/a");
  loaded.lists.songQueue.Enqueue(1);
  // Loading does not clear first, so loading the same record twice would queue each stored
  // position twice.
  loaded.Load();
  EXPECT_EQ(Names(loaded.lists.blockList), (std::vector<std::string>{"/m/a", "/m/b"}));
  EXPECT_EQ(Entries(loaded.lists.songQueue), (std::vector<int>{1, 2}));
}

TEST_F(PlayListsFileTest, LongStoredNamesAreCutToTheirCapacity) {
  // The name is 301 bytes long. The read keeps 259 of them, the slash and 258 letters.
  const std::string name = "/" + std::string(300, 'n');
  WriteSection("BLOCK_LEN=1\nBLOCK0=" + name + "\n");
  Lists loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_EQ(Names(loaded.lists.blockList),
            (std::vector<std::string>{name.substr(0, PlayLists::kBlockNameCapacity)}));
}

TEST_F(PlayListsFileTest, AHugeCountInventsNoEntriesAndTheNextSaveWritesTheRealLength) {
  struct Case {
    const char* name;
    std::string section;
    std::vector<std::string> blocks;
    std::vector<int> queue;
    std::size_t users;
  };
  const std::vector<Case> cases = {
      {"no keys at all",
       "QUEUE_LEN=2147483647\nBLOCK_LEN=2147483647\nUSER_LEN=2147483647\n",
       {},
       {},
       0},
      {"a few keys",
       "QUEUE_LEN=2147483647\nQUEUE0=5\nQUEUE7=2\nBLOCK_LEN=2147483647\nBLOCK3=/m/x\n"
       "USER_LEN=2147483647\nUSER1=10.0.0.9\n",
       {"/m/x"},
       {5, 2},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSection("SAVE_LOGIN=1\nPERMANENT_BLOCK_LIST=1\n" + c.section);
    Lists loaded;
    Point(loaded);
    loaded.Load();
    EXPECT_EQ(Names(loaded.lists.blockList), c.blocks);
    EXPECT_EQ(Entries(loaded.lists.songQueue), c.queue);
    EXPECT_EQ(loaded.lists.loginList.Size(), c.users);
    loaded.Save();
    EXPECT_EQ(Value("QUEUE_LEN"), std::to_string(c.queue.size()));
    EXPECT_EQ(Value("BLOCK_LEN"), std::to_string(c.blocks.size()));
    EXPECT_EQ(Value("USER_LEN"), std::to_string(c.users));
    // The file stays the size of what it holds, not of the count.
    EXPECT_LT(FileText().size(), 1024u);
  }
}

}  // namespace
