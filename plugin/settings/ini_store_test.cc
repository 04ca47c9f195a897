/*
 * Runs the settings store against a real file in a test folder. The fixture aims one store at that
 * file, and the tests write through the store, then check both what it reads back and the exact
 * text on disk. The first tests use single calls, each of which makes a batch of its own. The
 * later ones hold a batch open and look at the file before and after Commit, since the difference
 * between the copy in memory and the file is what a batch promises.
 */
#include "plugin/settings/ini_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "plugin/settings/settings_file_test_support.h"

namespace {

class Store : public IniStore {
 public:
  using IniStore::SaveBatch;
};

class IniStoreTest : public settings_test::SettingsFileTest {
 protected:
  IniStoreTest() { Point(store_); }


  Store store_;
};

TEST_F(IniStoreTest, PathIsDirectoryThenName) {
  EXPECT_EQ(store_.FilePath(), Path());
  // The two parts are joined as they are, with no slash put in, so an empty directory leaves the
  // bare file name.
  store_.SetDirectory("");
  EXPECT_EQ(store_.FilePath(), "gen_quelvar.dat");
}

TEST_F(IniStoreTest, MissingFileAndKeysReadAsZeroAndEmpty) {
  EXPECT_EQ(store_.ReadInt("PORT_NUMBER"), 0);
  EXPECT_EQ(store_.ReadString("USERNAME", 31), "");
  // This creates the file and its section, so the two reads after it cover a missing key, where
  // the first two covered a missing file.
  store_.WriteString("OTHER", "x");
  EXPECT_EQ(store_.ReadInt("PORT_NUMBER"), 0);
  EXPECT_EQ(store_.ReadString("USERNAME", 31), "");
}

TEST_F(IniStoreTest, ValuesReadBackAndInSection) {
  store_.WriteInt("PORT_NUMBER", -8080);
  store_.WriteString("USERNAME", "bob smith");
  // Asked for in lower case on purpose: key names match without regard to case, while the file
  // keeps the spelling it was written with.
  EXPECT_EQ(store_.ReadInt("port_number"), -8080);
  EXPECT_EQ(store_.ReadString("USERNAME", 31), "bob smith");
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nPORT_NUMBER=-8080\nUSERNAME=bob smith\n");
}

TEST_F(IniStoreTest, ReadStringKeepsAtMostSizeMinusOne) {
  store_.WriteString("K", "abcdef");
  // The size counts a terminator, so 4 leaves room for "abc" and 7 is the smallest size that
  // returns the six bytes whole.
  EXPECT_EQ(store_.ReadString("K", 4), "abc");
  EXPECT_EQ(store_.ReadString("K", 1), "");
  EXPECT_EQ(store_.ReadString("K", 0), "");
  EXPECT_EQ(store_.ReadString("K", 7), "abcdef");
}

// A value is a terminated text: a NUL byte in the file ends it, so what is
// read is what a save writes back.
TEST_F(IniStoreTest, ANulByteEndsTheValueRead) {
  // The NUL is appended as a char, because a string built from a literal with the NUL inside it
  // would end there.
  WriteFileText(std::string("[Winamp Quelvar]\nBLOCK0=/a") + '\0' + "b\n");
  EXPECT_EQ(store_.ReadString("BLOCK0", 260), "/a");
}

TEST_F(IniStoreTest, ALineBreakCannotPlantAKey) {
  // Without the cut at the line feed, the rest of this value would become a PASSWORD line of its
  // own. The next value does the same with CR LF and a section header.
  store_.WriteString("STYLESHEET", "/a.css\nPASSWORD=x");
  store_.WriteString("LOGFILE", "/b.txt\r\n[Other]");
  EXPECT_EQ(store_.ReadString("STYLESHEET", 261), "/a.css");
  EXPECT_EQ(store_.ReadString("LOGFILE", 261), "/b.txt");
  EXPECT_EQ(store_.ReadString("PASSWORD", 261), "");
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nSTYLESHEET=/a.css\nLOGFILE=/b.txt\n");
}

TEST_F(IniStoreTest, BatchPublishesAllWritesAtCommit) {
  store_.WriteString("A", "old");
  store_.WriteString("B", "old");
  const std::string before = FileText(Path());
  {
    Store::SaveBatch batch(store_);
    store_.WriteString("A", "new");
    store_.WriteString("C", "new");
    // The file still holds A=old here, while a read through the store is answered from the batch's
    // copy.
    EXPECT_EQ(FileText(Path()), before);        // nothing visible yet
    EXPECT_EQ(store_.ReadString("A", 9), "new");  // but the batch reads its own writes
    EXPECT_TRUE(batch.Commit());
  }
  // A changed key keeps its line and a new one goes to the end of the section, so the order is A,
  // B, C.
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nA=new\nB=old\nC=new\n");
  // After the batch, writes go to the file again.
  store_.WriteString("B", "later");
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nA=new\nB=later\nC=new\n");
}

TEST_F(IniStoreTest, BatchWithoutCommitLeavesTheFile) {
  store_.WriteString("A", "old");
  const std::string before = FileText(Path());
  {
    Store::SaveBatch batch(store_);
    store_.WriteString("A", "new");
  }
  EXPECT_EQ(FileText(Path()), before);
  EXPECT_EQ(store_.ReadString("A", 9), "old");
}

TEST_F(IniStoreTest, NestedBatchBelongsToTheOuterOne) {
  store_.WriteString("A", "old");
  {
    Store::SaveBatch outer(store_);
    {
      Store::SaveBatch inner(store_);
      store_.WriteString("A", "new");
      // The inner batch joined the outer one, so its Commit succeeds without publishing: the file
      // checked below still says A=old.
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nA=old\n");
    store_.WriteString("B", "new");
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nA=new\nB=new\n");
}

TEST_F(IniStoreTest, BatchInAMissingFolderChangesNothing) {
  // A missing file reads as empty, so opening the batch and writing to it both work. The failure
  // shows at Commit, which must not create the folder either.
  store_.SetDirectory(folder() + "missing/");
  Store::SaveBatch batch(store_);
  store_.WriteInt("ENABLED", 1);
  EXPECT_FALSE(batch.Commit());
  EXPECT_FALSE(platform::FileOrFolderExists((folder() + "missing").c_str()));
}

TEST_F(IniStoreTest, BatchKeepsPermissionsAndSymbolicLinks) {
  // The real file lies in another folder than the link, so a replacement made beside the link and
  // not beside its target would show in the checks below.
  const std::string real_folder = folder() + "real/";
  std::filesystem::create_directory(real_folder);
  const std::string real = real_folder + "settings.ini";
  ASSERT_TRUE(platform::WriteWholeFile(real.c_str(), "[Winamp Quelvar]\nA=old\n"));
  std::filesystem::permissions(real, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, Path());
  {
    Store::SaveBatch batch(store_);
    store_.WriteString("A", "new");
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(FileText(real), "[Winamp Quelvar]\nA=new\n");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // One entry means that settings.ini is alone in its folder and the commit left no temporary file
  // there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real_folder),
                          std::filesystem::directory_iterator()),
            1)
      << "something was left beside the file";
}

}  // namespace
