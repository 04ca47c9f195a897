#include "plugin/settings/ini_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "testing/settings_file_fixture.h"

namespace {

class IniStoreTest : public settings_test::SettingsFileTest {
 protected:
  IniStoreTest() { Point(store_); }

  // Writes key=value in a batch of its own.
  void Store(const char* key, std::string_view value) {
    IniStore::WriteBatch batch(store_);
    batch.WriteString(key, value);
    ASSERT_TRUE(batch.Commit()) << key;
  }
  int ReadInt(const char* key) const { return IniStore::Snapshot(store_).ReadInt(key); }
  std::string ReadString(const char* key, std::size_t size) const {
    return IniStore::Snapshot(store_).ReadString(key, size);
  }

  IniStore store_;
};

TEST_F(IniStoreTest, PathIsDirectoryThenName) {
  EXPECT_EQ(store_.FilePath(), Path());
  // The two parts are joined as they are, with no slash put in, so an empty directory leaves the
  // bare file name.
  store_.SetDirectory("");
  EXPECT_EQ(store_.FilePath(), "gen_quelvar.dat");
}

TEST_F(IniStoreTest, MissingFileAndKeysReadAsZeroAndEmpty) {
  EXPECT_EQ(ReadInt("PORT_NUMBER"), 0);
  EXPECT_EQ(ReadString("USERNAME", 31), "");
  EXPECT_TRUE(IniStore::Snapshot(store_).refusal().empty()) << "a missing file is no refusal";
  Store("OTHER", "x");
  EXPECT_EQ(ReadInt("PORT_NUMBER"), 0);
  EXPECT_EQ(ReadString("USERNAME", 31), "");
}

TEST_F(IniStoreTest, ValuesReadBackAndInSection) {
  IniStore::WriteBatch batch(store_);
  batch.WriteInt("PORT_NUMBER", -8080);
  batch.WriteString("USERNAME", "bob smith");
  ASSERT_TRUE(batch.Commit());
  EXPECT_EQ(ReadInt("port_number"), -8080);
  EXPECT_EQ(ReadString("USERNAME", 31), "bob smith");
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nPORT_NUMBER=-8080\nUSERNAME=bob smith\n");
}

TEST_F(IniStoreTest, ReadStringKeepsAtMostSizeMinusOne) {
  Store("K", "abcdef");
  const IniStore::Snapshot snapshot(store_);
  EXPECT_EQ(snapshot.ReadString("K", 4), "abc");
  EXPECT_EQ(snapshot.ReadString("K", 1), "");
  EXPECT_EQ(snapshot.ReadString("K", 0), "");
  EXPECT_EQ(snapshot.ReadString("K", 7), "abcdef");
}

// A value is a terminated text: a NUL byte in the file ends it, so what is
// read is what a save writes back.
TEST_F(IniStoreTest, ANulByteEndsTheValueRead) {
  WriteFileText(std::string("[Winamp Quelvar]\nBLOCK0=/a") + '\0' + "b\n");
  EXPECT_EQ(ReadString("BLOCK0", 260), "/a");
}

TEST_F(IniStoreTest, ALineBreakCannotPlantAKey) {
  IniStore::WriteBatch batch(store_);
  batch.WriteString("STYLESHEET", "/a.css\nPASSWORD=x");
  batch.WriteString("LOGFILE", "/b.txt\r\n[Other]");
  ASSERT_TRUE(batch.Commit());
  EXPECT_EQ(ReadString("STYLESHEET", 261), "/a.css");
  EXPECT_EQ(ReadString("LOGFILE", 261), "/b.txt");
  EXPECT_EQ(ReadString("PASSWORD", 261), "");
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nSTYLESHEET=/a.css\nLOGFILE=/b.txt\n");
}

TEST_F(IniStoreTest, BatchPublishesAllWritesAtCommitAndGoesOnFromThem) {
  Store("A", "old");
  Store("B", "old");
  const std::string before = FileText(Path());
  const IniStore::Snapshot old(store_);
  IniStore::WriteBatch batch(store_);
  batch.WriteString("A", "new");
  batch.WriteString("C", "new");
  EXPECT_EQ(FileText(Path()), before);  // nothing visible yet
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nA=new\nB=old\nC=new\n");
  EXPECT_EQ(old.ReadString("A", 9), "old") << "a snapshot keeps the file as it was";
  batch.WriteString("B", "later");
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(FileText(Path()), "[Winamp Quelvar]\nA=new\nB=later\nC=new\n");
}

TEST_F(IniStoreTest, BatchWithoutCommitLeavesTheFile) {
  Store("A", "old");
  const std::string before = FileText(Path());
  {
    IniStore::WriteBatch batch(store_);
    batch.WriteString("A", "new");
  }
  EXPECT_EQ(FileText(Path()), before);
  EXPECT_EQ(ReadString("A", 9), "old");
}

// Each way a batch can fail leaves the file as it was and says why.
TEST_F(IniStoreTest, AFailedCommitSaysWhyAndLeavesTheFile) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* key;
    const char* reason;
  } cases[] = {
      {"a key no line can hold", [] {}, "=BAD", "the key =BAD cannot be written"},
      {"a folder in the file's place", [&] { std::filesystem::create_directory(Path()); },
       "ENABLED", "the file was not read: it is not a regular file"},
      {"a missing folder", [&] { store_.SetDirectory(folder() + "missing/"); }, "ENABLED",
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Point(store_);
    std::filesystem::remove_all(Path());
    c.arrange();
    const std::string before = FileText(store_.FilePath());
    IniStore::WriteBatch batch(store_);
    batch.WriteInt("OTHER", 1);
    batch.WriteInt(c.key, 1);
    std::string error;
    EXPECT_FALSE(batch.Commit(&error));
    EXPECT_EQ(error, c.reason);
    EXPECT_EQ(FileText(store_.FilePath()), before);
  }
  EXPECT_FALSE(platform::FileOrFolderExists((folder() + "missing").c_str()));
}

TEST_F(IniStoreTest, BatchKeepsPermissionsAndSymbolicLinks) {
  const std::string real_folder = folder() + "real/";
  std::filesystem::create_directory(real_folder);
  const std::string real = real_folder + "settings.ini";
  ASSERT_TRUE(platform::WriteWholeFile(real.c_str(), "[Winamp Quelvar]\nA=old\n"));
  std::filesystem::permissions(
      real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, Path());
  {
    IniStore::WriteBatch batch(store_);
    batch.WriteString("A", "new");
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(FileText(real), "[Winamp Quelvar]\nA=new\n");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real_folder),
                          std::filesystem::directory_iterator()),
            1)
      << "something was left beside the file";
}

}  // namespace
