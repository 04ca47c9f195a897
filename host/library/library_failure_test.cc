// The library's file on a disk that is read-only or full, or locked by
// another program longer than the library waits, when the library starts and
// while it serves: each is said once, the library steps aside, and comes
// back when rebuilt once the disk or the lock is mended.
//
// The disk is a small file system of the test's own, which needs root; the
// test skips itself without it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>

#include "testing/library_fixture.h"
#include "testing/scratch_file_system.h"

namespace host::testing {
namespace {

// Room for the library's file and its log with a few tracks; the full cases
// fill what is left.
constexpr std::size_t kDiskBytes = 256 * 1024;

class LibraryFailureTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    fs::create_directories(data_);
    disk_ = std::make_unique<testing_support::ScratchFileSystem>(data_.string(), kDiskBytes);
    if (!disk_->ok()) GTEST_SKIP() << "mounting a file system of the test's own needs root";
  }

  void TearDown() override {
    if (holder_ != nullptr) sqlite3_close(holder_);
    disk_.reset();
  }

 public:  // for the cases' steps
  // Makes a library file of the few tracks in music_ and closes it.
  ::testing::AssertionResult MakeLibraryFile() {
    auto library = NewLibrary();
    library->Start({music_.string()});
    return Scanned(*library);
  }

  // Another program's connection holding the file's write lock (a WAL file
  // takes one writer at a time) until Release.
  bool Hold() {
    if (sqlite3_open(db_.c_str(), &holder_) != SQLITE_OK) return false;
    return sqlite3_exec(holder_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool Release() {
    const bool closed = sqlite3_close(holder_) == SQLITE_OK;
    holder_ = nullptr;
    return closed;
  }

  // A new file in the watched folder: the library writes its row.
  bool AddSong(const std::string& name) { return maker_.Make(music_ / name, nullptr); }

  const fs::path data_ = fs::path(db_).parent_path();
  std::unique_ptr<testing_support::ScratchFileSystem> disk_;
  sqlite3* holder_ = nullptr;
};

TEST_F(LibraryFailureTest, AnUnwritableFullOrLockedFileIsSaidOnceAndTheLibraryRebuiltOnRequest) {
  using Step = std::function<bool(LibraryFailureTest&)>;
  struct Case {
    const char* what;
    Step before;  // before the library starts
    Step after;   // once it serves (its first scan done), or null
    Step mend;
    const char* reason;
    int tracks;  // once rebuilt
  };
  const Case cases[] = {
      {"read-only, no file yet", [](LibraryFailureTest& t) { return t.disk_->SetReadOnly(true); },
       nullptr, [](LibraryFailureTest& t) { return t.disk_->SetReadOnly(false); },
       "the file cannot be written (Read-only file system)", 1},
      {"read-only, the file there",
       [](LibraryFailureTest& t) { return t.MakeLibraryFile() && t.disk_->SetReadOnly(true); },
       nullptr, [](LibraryFailureTest& t) { return t.disk_->SetReadOnly(false); },
       "the file cannot be written (Read-only file system)", 1},
      {"full, no file yet",
       [](LibraryFailureTest& t) { return t.disk_->Fill((t.data_ / "filler").string()); }, nullptr,
       [](LibraryFailureTest& t) { return fs::remove(t.data_ / "filler"); },
       "database or disk is full", 1},
      {"full while it serves", nullptr,
       [](LibraryFailureTest& t) {
         return t.disk_->Fill((t.data_ / "filler").string()) && t.AddSong("new.wav");
       },
       [](LibraryFailureTest& t) { return fs::remove(t.data_ / "filler"); },
       "database or disk is full", 2},
      {"locked at the start", [](LibraryFailureTest& t) { return t.MakeLibraryFile() && t.Hold(); },
       nullptr, [](LibraryFailureTest& t) { return t.Release(); }, "database is locked", 1},
      {"locked while it serves", nullptr,
       [](LibraryFailureTest& t) { return t.Hold() && t.AddSong("new.wav"); },
       [](LibraryFailureTest& t) { return t.Release(); }, "database is locked", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notes_.clear();
    for (const char* suffix : {"", "-wal", "-shm", ".broken"}) fs::remove(db_ + suffix);
    fs::remove(music_ / "new.wav");
    ASSERT_TRUE(maker_.Make(music_ / "a.wav", nullptr));
    if (c.before) {
      ASSERT_TRUE(c.before(*this));
    }
    notes_.clear();
    auto library = NewLibrary();
    library->Start({music_.string()});
    if (c.after) {
      ASSERT_TRUE(Scanned(*library));
      ASSERT_TRUE(c.after(*this));
    }
    // Without a library: no queries, asks answered with nothing, and no more
    // said however long the player goes on, or whatever changes.
    ExpectFailedOnce(*library, c.reason);
    ASSERT_TRUE(AddSong("later.wav"));
    RunUntil([] { return false; }, 2 * Library::kLongestWait);
    EXPECT_EQ(notes_.size(), 1u);
    fs::remove(music_ / "later.wav");

    ASSERT_TRUE(c.mend(*this));
    library->Rebuild();
    ASSERT_TRUE(Scanned(*library));
    EXPECT_FALSE(library->failed());
    EXPECT_EQ(library->queries()->TrackCount(), c.tracks);
    EXPECT_EQ(notes_.size(), 1u);
  }
}

}  // namespace
}  // namespace host::testing
