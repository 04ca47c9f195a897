// The library against real tagged files made in the test: the first scan
// and the next, an unreadable file, the folders kept in the file, asks
// answered through the player's loop, and a bad database file.
#include "testing/library_fixture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <thread>

namespace host::testing {
namespace {

TEST_F(LibraryTest, TheFirstScanFindsEveryFileWithItsTagsAndALaterOneReadsNothingUnchanged) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries& q = *library->queries();
  EXPECT_EQ(q.TrackCount(), kAllFiles);
  const LibraryProgress progress = library->progress();
  EXPECT_EQ(progress.seen, kAllFiles);
  EXPECT_EQ(progress.indexed, kAllFiles);
  EXPECT_EQ(progress.scans, 1);
  EXPECT_TRUE(notes_.empty());

  const LibrarySearchPage joga = q.Search("J\xC3\xB3ga", 0, 10);
  ASSERT_EQ(joga.total, 1);
  const LibraryTrack& track = joga.tracks[0];
  EXPECT_EQ(track.path, (music_ / "Bj\xC3\xB6rk" / "Debut" / "01 J\xC3\xB3ga.flac").string());
  EXPECT_EQ(track.artist, "Bj\xC3\xB6rk");
  EXPECT_EQ(track.album, "Debut");
  EXPECT_EQ(track.genre, "Genre");
  EXPECT_EQ(track.track, 1u);
  EXPECT_EQ(track.year, 1990u);
  EXPECT_NEAR(track.length_ms, 100, 20);
  EXPECT_FALSE(track.unreadable);

  // An id finds its track; an id never given finds nothing.
  const std::optional<LibraryTrack> by_id = q.Track(track.library_id);
  ASSERT_TRUE(by_id.has_value());
  EXPECT_EQ(by_id->path, track.path);
  EXPECT_FALSE(q.Track(track.library_id + 1000000).has_value());

  // A file without tags is named after itself; one without audio is listed
  // as unreadable; what is not audio is not listed.
  const LibraryFolderListing top = q.Folder(music_.string());
  ASSERT_EQ(top.tracks.size(), 1u);
  EXPECT_EQ(top.tracks[0].path, (music_ / "broken.mp3").string());
  EXPECT_TRUE(top.tracks[0].unreadable);
  EXPECT_EQ(top.tracks[0].title, "broken");
  const LibraryFolderListing untagged = q.Folder((music_ / "untagged").string());
  ASSERT_EQ(untagged.tracks.size(), static_cast<std::size_t>(kUntagged));
  EXPECT_EQ(untagged.tracks[0].title, "plain 0");
  EXPECT_EQ(untagged.tracks[0].artist, "");
  EXPECT_FALSE(untagged.tracks[0].unreadable);
  const LibrarySearchPage unicode = q.Search("\xE3\x83\x88\xE3\x83\xA9", 0, 10);
  ASSERT_EQ(unicode.total, 1);
  EXPECT_EQ(unicode.tracks[0].path,
            (music_ / "\xC3\x9Cn\xC3\xAF" / "\xE6\x97\xA5\xE6\x9C\xAC.ogg").string());

  // Started again over the same file: every file is seen, none read again
  // (the unreadable one neither), and the ids stay.
  library.reset();
  const int reads_before = [&] {
    std::lock_guard<std::mutex> lock(reads_mutex_);
    int n = 0;
    for (const auto& [path, count] : reads_) n += count;
    return n;
  }();
  EXPECT_EQ(reads_before, kAllFiles);
  auto again = NewLibrary();
  again->Start();  // the folder is kept in the file
  ASSERT_TRUE(Scanned(*again));
  EXPECT_EQ(again->progress().seen, kAllFiles);
  EXPECT_EQ(again->progress().indexed, kAllFiles);
  EXPECT_EQ(ReadsOf(music_ / "broken.mp3"), 1);
  std::lock_guard<std::mutex> lock(reads_mutex_);
  int reads_after = 0;
  for (const auto& [path, count] : reads_) reads_after += count;
  EXPECT_EQ(reads_after, reads_before);
  EXPECT_EQ(again->queries()->Track(track.library_id)->path, track.path);
}

TEST_F(LibraryTest, AnUnreadableFileIsReadAgainOnlyOnceItChanges) {
  const fs::path broken = music_ / "broken.wav";
  std::ofstream(broken) << "this is no audio at all";
  for (int round = 0; round < 2; ++round) {
    auto library = NewLibrary();
    library->Start({music_.string()});
    ASSERT_TRUE(Scanned(*library));
    EXPECT_TRUE(library->queries()->Folder(music_.string()).tracks.at(0).unreadable);
  }
  EXPECT_EQ(ReadsOf(broken), 1);

  // Now it holds audio: its size changed, so it is read, and is a song.
  ASSERT_TRUE(maker_.Make(broken, nullptr));
  auto library = NewLibrary();
  library->Start();
  ASSERT_TRUE(Scanned(*library));
  EXPECT_EQ(ReadsOf(broken), 2);
  EXPECT_FALSE(library->queries()->Folder(music_.string()).tracks.at(0).unreadable);
}

TEST_F(LibraryTest, FoldersAddedAndRemovedThroughTheLibraryAreKeptInItsFile) {
  ASSERT_TRUE(maker_.Make(music_ / "one" / "a.wav", nullptr));
  ASSERT_TRUE(maker_.Make(music_ / "two" / "b.wav", nullptr));
  {
    auto library = NewLibrary();
    library->AddFolder((music_ / "one").string());  // starts the library
    ASSERT_TRUE(Scanned(*library));
    library->AddFolder((music_ / "two").string());
    ASSERT_TRUE(RunUntil([&] { return library->queries()->TrackCount() == 2; }));
  }
  auto library = NewLibrary();
  library->Start();
  ASSERT_TRUE(Scanned(*library));
  EXPECT_EQ(library->queries()->Roots(),
            (std::vector<std::string>{(music_ / "one").string(), (music_ / "two").string()}));
  library->RemoveFolder((music_ / "one").string());
  ASSERT_TRUE(RunUntil([&] { return library->queries()->TrackCount() == 1; }));
  EXPECT_EQ(library->queries()->Roots(), std::vector<std::string>{(music_ / "two").string()});
}

TEST_F(LibraryTest, AnAskRunsOffThePlayersThreadAndAnswersOnIt) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  // Asked before the file is open: answered once it is.
  const std::thread::id player = std::this_thread::get_id();
  std::optional<std::int64_t> count;
  std::thread::id asked_on, answered_on;
  library->Ask<std::int64_t>(
      [&](LibraryQueries& q) {
        asked_on = std::this_thread::get_id();
        return q.Roots().size();
      },
      [&](std::optional<std::int64_t> result) {
        answered_on = std::this_thread::get_id();
        count = result.value_or(-1);
      });
  ASSERT_TRUE(RunUntil([&] { return count.has_value(); }));
  EXPECT_EQ(*count, 1);
  EXPECT_NE(asked_on, player);
  EXPECT_EQ(answered_on, player);

  ASSERT_TRUE(Scanned(*library));
  std::optional<LibrarySearchPage> page;
  library->Ask<LibrarySearchPage>([](LibraryQueries& q) { return q.Search("bjork", 0, 5); },
                                  [&](std::optional<LibrarySearchPage> p) { page = std::move(p); });
  ASSERT_TRUE(RunUntil([&] { return page.has_value(); }));
  EXPECT_EQ(Ids(*page), Ids(library->queries()->Search("bjork", 0, 5)));

  // Once stopped, an ask is answered with nothing.
  library->Stop();
  bool answered = false;
  library->Ask<int>([](LibraryQueries&) { return 1; },
                    [&](std::optional<int> result) {
                      answered = true;
                      EXPECT_FALSE(result.has_value());
                    });
  EXPECT_TRUE(RunUntil([&] { return answered; }));
}

TEST_F(LibraryTest, ABadDatabaseFileIsSaidOnceAndTheLibraryRebuiltOnRequest) {
  ASSERT_TRUE(maker_.Make(music_ / "a.wav", nullptr));
  fs::create_directories(fs::path(db_).parent_path());
  struct Case {
    const char* what;
    const char* reason;
  };
  const Case cases[] = {{"not a database", "file is not a database"},
                        {"locked by another program", "database is locked"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notes_.clear();
    fs::remove(db_);
    fs::remove(db_ + ".broken");
    sqlite3* holder = nullptr;
    if (std::string(c.reason) == "database is locked") {
      ASSERT_EQ(sqlite3_open(db_.c_str(), &holder), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(holder,
                             "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                             "CREATE TABLE held(x);",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    } else {
      std::ofstream(db_) << std::string(8192, 'x');
    }
    auto library = NewLibrary();
    library->Start({music_.string()});
    ExpectFailedOnce(*library, c.reason);
    // Said once, however long the player goes on.
    RunUntil([] { return false; }, 200ms);
    EXPECT_EQ(notes_.size(), 1u);

    if (holder != nullptr) sqlite3_close(holder);
    library->Rebuild();
    ASSERT_TRUE(Scanned(*library));
    EXPECT_FALSE(library->failed());
    EXPECT_EQ(library->queries()->TrackCount(), 1);
    EXPECT_TRUE(fs::exists(db_ + ".broken"));
    EXPECT_EQ(notes_.size(), 1u);
  }
}

// A folder the file remembers from an earlier run, not given to this one,
// is still a library folder of the rebuilt file when the file failed while
// it served (its session already stopped when the rebuild is asked).
TEST_F(LibraryTest, ARebuildAfterAFailureWhileServingKeepsTheFoldersTheFileRemembered) {
  const fs::path other = root_ / "other";
  fs::create_directories(other);
  ASSERT_TRUE(maker_.Make(music_ / "a.wav", nullptr));
  ASSERT_TRUE(maker_.Make(other / "b.wav", nullptr));
  {
    auto first = NewLibrary();
    first->Start({music_.string(), other.string()});
    ASSERT_TRUE(Scanned(*first));
  }
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  ASSERT_EQ(library->queries()->TrackCount(), 2);

  // Another program takes the write lock; the next change the library takes
  // in fails on it.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(maker_.Make(music_ / "new.wav", nullptr));
  ASSERT_TRUE(RunUntil([&] { return library->failed(); }, 10s));
  RunUntil([] { return false; }, 100ms);  // the failed session stops
  ASSERT_EQ(sqlite3_close(holder), SQLITE_OK);

  library->Rebuild();
  ASSERT_TRUE(Scanned(*library));
  EXPECT_EQ(library->queries()->TrackCount(), 3) << "a.wav, new.wav and the other folder's b.wav";
}

}  // namespace
}  // namespace host::testing
