// Test support: the music library's fixture, a library folder of a few hundred
// real tagged files (several formats, accents, an album of two discs by
// various artists, untagged files, one non-ASCII name, one file with no
// audio), and a fixture that runs the player's loop while the library works.
// The library's tests in host/library share it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/library/library.h"
#include "platform/message_loop.h"
#include "testing/music_maker.h"
#include "testing/run_loop.h"
#include "testing/temp_folder.h"

namespace host::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
constexpr int kAllFiles =
    6 * 3 * kTracksPerAlbum + kCompilationDiscs * kCompilationTracks + kUntagged + 1 + 1;
const char* const kFormats[] = {"wav", "flac", "ogg"};

inline std::string TitleOf(int artist, int album, int track) {
  if (artist == 0 && album == 0 && track == 1) return "J\xC3\xB3ga";
  return "Song " + std::to_string(artist) + "-" + std::to_string(album) + "-" +
         std::to_string(track);
}

class LibraryTest : public ::testing::Test {
 public:
  LibraryTest() = default;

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
          const SongTags tags{kArtists[a].name,
                              "",
                              kArtists[a].albums[b],
                              TitleOf(a, b, t),
                              "Genre",
                              static_cast<unsigned>(t),
                              0,
                              static_cast<unsigned>(1990 + b)};
          const std::string name = (t < 10 ? "0" : "") + std::to_string(t) + " " +
                                   TitleOf(a, b, t) + "." + kFormats[t % 3];
          ASSERT_TRUE(
              maker_.Make(music_ / kArtists[a].folder / kArtists[a].albums[b] / name, &tags))
              << name;
        }
      }
    }
    // Tracks of two discs, listed on purpose in the opposite order on disk.
    for (int disc = kCompilationDiscs; disc >= 1; --disc) {
      for (int t = kCompilationTracks; t >= 1; --t) {
        const SongTags tags{"Artist " + std::to_string(t),
                            "Various Artists",
                            "Compilation",
                            "Piece " + std::to_string(disc) + "." + std::to_string(t),
                            "",
                            static_cast<unsigned>(t),
                            static_cast<unsigned>(disc),
                            2001};
        const std::string name = "z" + std::to_string(t) + "-" + std::to_string(disc) + ".flac";
        ASSERT_TRUE(maker_.Make(music_ / "Various" / name, &tags));
      }
    }
    for (int i = 0; i < kUntagged; ++i) {
      ASSERT_TRUE(
          maker_.Make(music_ / "untagged" / ("plain " + std::to_string(i) + ".wav"), nullptr));
    }
    const SongTags unicode{"\xC3\x9Cn\xC3\xAF Artist",
                           "",
                           "\xE6\x97\xA5\xE6\x9C\xAC",
                           "\xE3\x83\x88\xE3\x83\xA9\xE3\x83\x83\xE3\x82\xAF",
                           "",
                           1,
                           0,
                           0};
    ASSERT_TRUE(
        maker_.Make(music_ / "\xC3\x9Cn\xC3\xAF" / "\xE6\x97\xA5\xE6\x9C\xAC.ogg", &unicode));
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
    return testing_support::RunLoopUntil(loop_, done, limit, 5);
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

  // Waits for library to fail, then expects what a failed library is: one
  // note naming its file and reason, no queries, and an ask answered with
  // nothing.
  void ExpectFailedOnce(Library& library, const std::string& reason) {
    ASSERT_TRUE(RunUntil([&] { return library.failed(); }, std::chrono::seconds(10)));
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_NE(notes_[0].find(db_), std::string::npos) << notes_[0];
    EXPECT_NE(notes_[0].find(reason), std::string::npos) << notes_[0];
    EXPECT_EQ(library.queries(), nullptr);
    std::optional<int> asked = 0;
    library.Ask<int>([](LibraryQueries&) { return 1; }, [&](std::optional<int> r) { asked = r; });
    EXPECT_TRUE(RunUntil([&] { return !asked.has_value(); }, std::chrono::seconds(2)));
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

}  // namespace host::testing
