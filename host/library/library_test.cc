// The library against real tagged files made in the test: the first scan,
// the watch, search, browse, a bad database file, and asks answered through
// the player's loop.
#include "host/library/library.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/library/library_test_support.h"
#include "platform/message_loop.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::MusicMaker;
using testing::SongTags;

struct Artist {
  const char* name;
  const char* folder;
  const char* albums[3];
};
const Artist kArtists[] = {
    {"Bj\xC3\xB6rk", "Bj\xC3\xB6rk", {"Debut", "Homog\xC3\xA9nic", "Post"}},
    {"Sigur R\xC3\xB3s", "Sigur R\xC3\xB3s", {"Takk", "( )", "\xC3\x81g\xC3\xA6tis byrjun"}},
    {"\xC3\x93lafur Arnalds", "Olafur", {"Eulogy", "Found Songs", "re:member"}},
    {"AC/DC", "AC-DC", {"Back in Black", "Highway", "Powerage"}},
    {"The Beatles", "Beatles", {"Abbey Road", "Help!", "Revolver"}},
    {"Miles Davis", "Miles Davis", {"Kind of Blue", "Bitches Brew", "Milestones"}},
};
constexpr int kTracksPerAlbum = 14;
constexpr int kCompilationDiscs = 2;
constexpr int kCompilationTracks = 5;  // per disc
constexpr int kUntagged = 20;
// Every audio file the library folder holds: the albums, the compilation,
// the untagged ones, one with a non-ASCII name and one with no audio in it.
constexpr int kAllFiles = 6 * 3 * kTracksPerAlbum + kCompilationDiscs * kCompilationTracks +
                          kUntagged + 1 + 1;
const char* const kFormats[] = {"wav", "flac", "ogg"};

std::string TitleOf(int artist, int album, int track) {
  if (artist == 0 && album == 0 && track == 1) return "J\xC3\xB3ga";
  return "Song " + std::to_string(artist) + "-" + std::to_string(album) + "-" +
         std::to_string(track);
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    fs::create_directories(templates_);
    fs::create_directories(music_);
  }

  // The library folder described above.
  void MakeMusic() {
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 3; ++b) {
        for (int t = 1; t <= kTracksPerAlbum; ++t) {
          const SongTags tags{kArtists[a].name, "", kArtists[a].albums[b], TitleOf(a, b, t),
                              "Genre", static_cast<unsigned>(t), 0,
                              static_cast<unsigned>(1990 + b)};
          const std::string name = (t < 10 ? "0" : "") + std::to_string(t) + " " +
                                   TitleOf(a, b, t) + "." + kFormats[t % 3];
          ASSERT_TRUE(maker_.Make(music_ / kArtists[a].folder / kArtists[a].albums[b] / name, &tags))
              << name;
        }
      }
    }
    // Tracks of two discs, listed on purpose in the opposite order on disk.
    for (int disc = kCompilationDiscs; disc >= 1; --disc) {
      for (int t = kCompilationTracks; t >= 1; --t) {
        const SongTags tags{"Artist " + std::to_string(t), "Various Artists", "Compilation",
                            "Part " + std::to_string(disc) + "." + std::to_string(t), "",
                            static_cast<unsigned>(t), static_cast<unsigned>(disc), 2001};
        const std::string name = "z" + std::to_string(t) + "-" + std::to_string(disc) + ".flac";
        ASSERT_TRUE(maker_.Make(music_ / "Various" / name, &tags));
      }
    }
    for (int i = 0; i < kUntagged; ++i) {
      ASSERT_TRUE(maker_.Make(music_ / "untagged" / ("plain " + std::to_string(i) + ".wav"), nullptr));
    }
    const SongTags unicode{"\xC3\x9Cn\xC3\xAF Artist", "", "\xE6\x97\xA5\xE6\x9C\xAC",
                           "\xE3\x83\x88\xE3\x83\xA9\xE3\x83\x83\xE3\x82\xAF", "", 1, 0, 0};
    ASSERT_TRUE(maker_.Make(music_ / "\xC3\x9Cn\xC3\xAF" / "\xE6\x97\xA5\xE6\x9C\xAC.ogg", &unicode));
    std::ofstream(music_ / "broken.mp3") << "this is no audio at all";
    std::ofstream(music_ / "notes.txt") << "not a song";
  }

  std::unique_ptr<Library> NewLibrary() {
    return std::make_unique<Library>(
        loop_, db_, [this](const std::string& note) { notes_.push_back(note); },
        [this](const std::string& path) {
          {
            std::lock_guard<std::mutex> lock(reads_mutex_);
            ++reads_[path];
          }
          return ReadTrackInfo(path);
        });
  }

  // Runs the loop until done() or the time is up; whether done() came.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop_.RunOnce(5);
    }
    return true;
  }

  // Whether the first scan ended with the library serving; what it said
  // and how far it got, when not.
  ::testing::AssertionResult Scanned(Library& library) {
    RunUntil([&] {
      return (library.progress().done && library.queries() != nullptr) || library.failed();
    });
    if (library.queries() != nullptr) return ::testing::AssertionSuccess();
    const LibraryProgress p = library.progress();
    auto failure = ::testing::AssertionFailure()
                   << "not scanned: seen " << p.seen << ", indexed " << p.indexed << ", done "
                   << p.done << ", failed " << library.failed();
    for (const std::string& note : notes_) failure << "\n" << note;
    return failure;
  }

  int ReadsOf(const fs::path& path) {
    std::lock_guard<std::mutex> lock(reads_mutex_);
    return reads_[path.string()];
  }

  static std::vector<std::string> Titles(const std::vector<LibraryTrack>& tracks) {
    std::vector<std::string> titles;
    for (const LibraryTrack& t : tracks) titles.push_back(t.title);
    return titles;
  }

  static std::set<std::int64_t> Ids(const LibrarySearchPage& page) {
    std::set<std::int64_t> ids;
    for (const LibraryTrack& t : page.tracks) ids.insert(t.library_id);
    return ids;
  }

  platform::MessageLoop loop_;
  testing_support::TempFolder temp_{"quelvar-library"};
  fs::path root_ = temp_.path();
  fs::path music_ = root_ / "music";
  fs::path templates_ = root_ / "templates";
  std::string db_ = (root_ / "data" / "library.db").string();
  MusicMaker maker_{templates_};
  std::vector<std::string> notes_;
  std::mutex reads_mutex_;
  std::map<std::string, int> reads_;
};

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
  EXPECT_EQ(unicode.tracks[0].path, (music_ / "\xC3\x9Cn\xC3\xAF" / "\xE6\x97\xA5\xE6\x9C\xAC.ogg").string());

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

TEST_F(LibraryTest, ASearchWithOrWithoutAccentsOrCapitalsFindsTheSameSongs) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries& q = *library->queries();
  struct Case {
    const char* accented;
    const char* plain;
    std::int64_t total;
  };
  const Case cases[] = {
      {"Bj\xC3\xB6rk", "bjork", 3 * kTracksPerAlbum},
      {"Sigur R\xC3\xB3s", "SIGUR ROS", 3 * kTracksPerAlbum},
      {"\xC3\x93lafur", "olafur", 3 * kTracksPerAlbum},
      {"J\xC3\xB3ga", "joga", 1},
      {"Homog\xC3\xA9nic", "homogenic", kTracksPerAlbum},
      {"\xC3\x81g\xC3\xA6tis", "agaetis", 0},  // æ is a letter of its own, not a+e
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const LibrarySearchPage accented = q.Search(c.accented, 0, 1000);
    const LibrarySearchPage plain = q.Search(c.plain, 0, 1000);
    if (c.total == 0) {
      EXPECT_GT(accented.total, 0);
      EXPECT_EQ(plain.total, 0);
      continue;
    }
    EXPECT_EQ(accented.total, c.total);
    EXPECT_EQ(plain.total, c.total);
    EXPECT_EQ(Ids(accented), Ids(plain));
  }
}

TEST_F(LibraryTest, ASearchMatchesTheLastWordByItsFirstLettersAndPagesWithATotal) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries& q = *library->queries();
  const std::string joga = "J\xC3\xB3ga";
  struct Case {
    const char* typed;
    bool finds_joga;
    std::int64_t total;  // -1: not checked
  };
  const Case cases[] = {
      {"j", true, -1},
      {"jo", true, 1},
      {"J\xC3\xB3", true, 1},
      {"bjork jo", true, 1},
      {"bjo jog", false, 0},  // only the last word is a prefix
      {"jo ", false, 0},       // a space after it: the word is done
      {"debut 01", true, 1},   // the file name counts
      {"AC/DC", false, 3 * kTracksPerAlbum},
      {"", false, 0},
      {"\"", false, 0},
      {"title:joga", false, 0},  // no query syntax
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const LibrarySearchPage page = q.Search(c.typed, 0, 1000);
    const std::vector<std::string> titles = Titles(page.tracks);
    EXPECT_EQ(std::find(titles.begin(), titles.end(), joga) != titles.end(), c.finds_joga);
    if (c.total >= 0) {
      EXPECT_EQ(page.total, c.total);
    }
    EXPECT_EQ(page.total, static_cast<std::int64_t>(page.tracks.size()));
  }

  // Pages of 10 cover every match once; past the end is empty.
  std::set<std::int64_t> seen;
  std::int64_t total = -1;
  for (std::int64_t offset = 0; offset < 3 * kTracksPerAlbum + 10; offset += 10) {
    const LibrarySearchPage page = q.Search("bjork", offset, 10);
    total = page.total;
    EXPECT_LE(page.tracks.size(), 10u);
    for (std::int64_t id : Ids(page)) EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_EQ(total, 3 * kTracksPerAlbum);
  EXPECT_EQ(static_cast<std::int64_t>(seen.size()), total);
  // A limit of 0 still counts; a negative offset is the start.
  const LibrarySearchPage counted = q.Search("bjork", 0, 0);
  EXPECT_EQ(counted.total, 3 * kTracksPerAlbum);
  EXPECT_TRUE(counted.tracks.empty());
  EXPECT_EQ(Ids(q.Search("bjork", -5, 3)), Ids(q.Search("bjork", 0, 3)));
}

TEST_F(LibraryTest, BrowseListsArtistsAlbumsTracksAndFoldersInOrder) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries& q = *library->queries();

  std::vector<std::string> artists;
  for (const LibraryArtist& a : q.Artists()) artists.push_back(a.name);
  // ASCII letters without regard to case; other letters by their bytes.
  const std::vector<std::string> expected_artists = {
      "", "AC/DC", "Bj\xC3\xB6rk", "Miles Davis", "Sigur R\xC3\xB3s", "The Beatles",
      "Various Artists", "\xC3\x93lafur Arnalds", "\xC3\x9Cn\xC3\xAF Artist"};
  EXPECT_EQ(artists, expected_artists);
  EXPECT_EQ(q.Artists().front().tracks, kUntagged + 1);  // the untagged and the unreadable

  std::vector<std::string> albums;
  for (const LibraryAlbum& a : q.AlbumsOf("bj\xC3\xB6rk")) {
    albums.push_back(a.name);
    EXPECT_EQ(a.tracks, kTracksPerAlbum);
  }
  EXPECT_EQ(albums, (std::vector<std::string>{"Debut", "Homog\xC3\xA9nic", "Post"}));
  EXPECT_EQ(q.AlbumsOf("Bj\xC3\xB6rk")[2].year, 1992u);

  const std::vector<std::string> compilation = Titles(q.TracksOf("Various Artists", "Compilation"));
  EXPECT_EQ(compilation, (std::vector<std::string>{"Part 1.1", "Part 1.2", "Part 1.3", "Part 1.4",
                                                   "Part 1.5", "Part 2.1", "Part 2.2", "Part 2.3",
                                                   "Part 2.4", "Part 2.5"}));
  const std::vector<LibraryTrack> debut = q.TracksOf("Bj\xC3\xB6rk", "Debut");
  ASSERT_EQ(debut.size(), static_cast<std::size_t>(kTracksPerAlbum));
  for (std::size_t i = 0; i < debut.size(); ++i) EXPECT_EQ(debut[i].track, i + 1);
  EXPECT_EQ(debut[0].album_artist, "");
  EXPECT_TRUE(q.TracksOf("Nobody", "Debut").empty());

  EXPECT_EQ(q.Roots(), std::vector<std::string>{music_.string()});
  std::vector<std::string> folders;
  for (const char* name : {"AC-DC", "Beatles", "Bj\xC3\xB6rk", "Miles Davis", "Olafur",
                           "Sigur R\xC3\xB3s", "Various", "untagged", "\xC3\x9Cn\xC3\xAF"}) {
    folders.push_back((music_ / name).string());
  }
  EXPECT_EQ(q.Folder(music_.string()).folders, folders);
  const LibraryFolderListing beatles = q.Folder((music_ / "Beatles").string());
  EXPECT_EQ(beatles.folders.size(), 3u);
  EXPECT_TRUE(beatles.tracks.empty());
  const LibraryFolderListing abbey = q.Folder((music_ / "Beatles" / "Abbey Road").string());
  EXPECT_TRUE(abbey.folders.empty());
  ASSERT_EQ(abbey.tracks.size(), static_cast<std::size_t>(kTracksPerAlbum));
  EXPECT_EQ(abbey.tracks[0].title, TitleOf(4, 0, 1));
}

// A folder whose name sorts between a sibling and that sibling's own
// contents ("a!b" between "a" and "a/x") is listed once, and so is the
// sibling.
TEST_F(LibraryTest, FoldersNamedAlikeAreEachListedOnce) {
  for (const char* path : {"a/1.wav", "a/x/2.wav", "a!b/3.wav", "a.c/d/4.wav", "ab/5.wav"}) {
    ASSERT_TRUE(maker_.Make(music_ / path, nullptr));
  }
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  std::vector<std::string> expected;
  for (const char* name : {"a", "a!b", "a.c", "ab"}) expected.push_back((music_ / name).string());
  EXPECT_EQ(library->queries()->Folder(music_.string()).folders, expected);
  EXPECT_EQ(library->queries()->Folder((music_ / "a").string()).folders,
            std::vector<std::string>{(music_ / "a" / "x").string()});
}

TEST_F(LibraryTest, FilesAddedChangedMovedAndDeletedUnderTheFoldersAreTakenInWithinTwoSeconds) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries* q = library->queries();
  const auto count = [&](const char* typed) { return q->Search(typed, 0, 1000).total; };
  const auto listed = [&](const fs::path& folder) {
    const std::vector<std::string> folders = q->Folder(folder.parent_path().string()).folders;
    return std::find(folders.begin(), folders.end(), folder.string()) != folders.end();
  };
  const fs::path fresh = music_ / "New Folder" / "deeper" / "fresh.ogg";
  const fs::path moved = music_ / "Beatles" / "Help!" / "moved.ogg";
  std::int64_t fresh_id = 0;

  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> seen;
  };
  const Step steps[] = {
      {"a file in new subfolders",
       [&] {
         const SongTags tags{"Newcomer", "", "First Album", "Brand New", "", 1, 0, 2020};
         ASSERT_TRUE(maker_.Make(fresh, &tags));
       },
       [&] {
         const LibrarySearchPage page = q->Search("brand new", 0, 10);
         if (page.total != 1) return false;
         fresh_id = page.tracks[0].library_id;
         return page.tracks[0].path == fresh.string() && listed(music_ / "New Folder") &&
                listed(music_ / "New Folder" / "deeper");
       }},
      {"a file added beside others",
       [&] {
         const SongTags tags{"Bj\xC3\xB6rk", "", "Debut", "Bonus Track", "", 15, 0, 1990};
         ASSERT_TRUE(maker_.Make(music_ / "Bj\xC3\xB6rk" / "Debut" / "15 Bonus.wav", &tags));
       },
       [&] { return q->TracksOf("Bj\xC3\xB6rk", "Debut").size() == kTracksPerAlbum + 1u; }},
      {"a file's tags changed",
       [&] {
         const SongTags tags{"Newcomer", "", "First Album", "Renamed Tune", "", 1, 0, 2020};
         ASSERT_TRUE(MusicMaker::Tag(fresh, tags));
       },
       [&] {
         const LibrarySearchPage page = q->Search("renamed tune", 0, 10);
         return count("brand new") == 0 && page.total == 1 && page.tracks[0].library_id == fresh_id;
       }},
      {"a file moved to another folder",
       [&] { fs::rename(fresh, moved); },
       [&] {
         const LibrarySearchPage page = q->Search("renamed tune", 0, 10);
         // The folders it left hold no music now, and are no longer listed.
         return page.total == 1 && page.tracks[0].path == moved.string() &&
                !listed(music_ / "New Folder");
       }},
      {"a file deleted", [&] { fs::remove(moved); }, [&] { return count("renamed") == 0; }},
      {"a folder deleted", [&] { fs::remove_all(music_ / "Miles Davis"); },
       [&] {
         return q->AlbumsOf("Miles Davis").empty() && count("miles") == 0 &&
                !listed(music_ / "Miles Davis");
       }},
      {"a folder moved in from outside",
       [&] {
         const SongTags tags{"Outsider", "", "Elsewhere", "Came In", "", 1, 0, 0};
         ASSERT_TRUE(maker_.Make(root_ / "outside" / "in.flac", &tags));
         fs::rename(root_ / "outside", music_ / "outside");
       },
       [&] { return count("came in") == 1 && listed(music_ / "outside"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const auto start = std::chrono::steady_clock::now();
    step.act();
    EXPECT_TRUE(RunUntil(step.seen, 2s)) << "not taken in within two seconds";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("  %s: taken in after %lld ms\n", step.what, static_cast<long long>(took.count()));
  }
  EXPECT_TRUE(notes_.empty());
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
      ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                     "CREATE TABLE held(x);",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    } else {
      std::ofstream(db_) << std::string(8192, 'x');
    }
    auto library = NewLibrary();
    library->Start({music_.string()});
    ASSERT_TRUE(RunUntil([&] { return library->failed(); }, 10s));
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_NE(notes_[0].find(db_), std::string::npos) << notes_[0];
    EXPECT_NE(notes_[0].find(c.reason), std::string::npos) << notes_[0];
    EXPECT_EQ(library->queries(), nullptr);
    std::optional<int> asked = 0;
    library->Ask<int>([](LibraryQueries&) { return 1; }, [&](std::optional<int> r) { asked = r; });
    EXPECT_TRUE(RunUntil([&] { return !asked.has_value(); }, 2s));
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

}  // namespace
}  // namespace host
