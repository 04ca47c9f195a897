// The library's benchmark, run by bench/library.sh: makes a library of short
// tagged files, scans it into a fresh database and again with nothing
// changed, and times searches typed letter by letter and the browse queries
// on the player's own connection. It prints figures, one "name value" a
// line, and asserts nothing.
//
//   library_bench make FOLDER COUNT   COUNT tagged FLAC and Ogg files in FOLDER
//   library_bench run FOLDER DB       the scans and the queries
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/library/library.h"
#include "platform/message_loop.h"
#include "testing/music_maker.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTracksPerAlbum = 10;
constexpr int kAlbumsPerArtist = 8;
constexpr auto kScanLimit = std::chrono::minutes(30);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Words with and without accents, so that searches fold some of them.
const char* const kWords[] = {"love",
                              "night",
                              "blue",
                              "river",
                              "caf\xC3\xA9",
                              "d\xC3\xA9j\xC3\xA0",
                              "stone",
                              "sun",
                              "moon",
                              "heart",
                              "road",
                              "fire",
                              "\xC3\xA9t\xC3\xA9",
                              "na\xC3\xAFve",
                              "garden",
                              "silver",
                              "winter",
                              "summer",
                              "dream",
                              "song",
                              "k\xC3\xB6nig",
                              "s\xC3\xA3o",
                              "paulo",
                              "light",
                              "dark",
                              "rain",
                              "city",
                              "ocean",
                              "train",
                              "sky",
                              "m\xC3\xBCller",
                              "echo",
                              "gold",
                              "wild",
                              "home",
                              "star",
                              "glass",
                              "paper",
                              "shadow",
                              "little",
                              "big",
                              "fj\xC3\xB6rd",
                              "north",
                              "south",
                              "east",
                              "west"};

std::string Words(std::mt19937& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    std::string word = kWords[random() % std::size(kWords)];
    if (i == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    text += word;
  }
  return text;
}

int Make(const fs::path& folder, int count) {
  fs::create_directories(folder / ".templates");
  host::testing::MusicMaker maker(folder / ".templates");
  std::mt19937 random(2027);
  for (int i = 0; i < count; ++i) {
    const int album = i / kTracksPerAlbum;
    const int artist = album / kAlbumsPerArtist;
    std::mt19937 artist_random(static_cast<unsigned>(artist));
    std::mt19937 album_random(static_cast<unsigned>(album) + 1000003u);
    host::testing::SongTags tags;
    tags.artist = Words(artist_random, 2) + " " + std::to_string(artist);
    tags.album = Words(album_random, 2);
    tags.title = Words(random, 1 + static_cast<int>(random() % 3));
    tags.genre = "Genre " + std::to_string(artist % 20);
    tags.track = static_cast<unsigned>(i % kTracksPerAlbum + 1);
    tags.year = static_cast<unsigned>(1960 + album % 60);
    const std::string name =
        std::to_string(tags.track) + " " + tags.title + (i % 2 ? ".ogg" : ".flac");
    const fs::path path =
        folder / ("artist " + std::to_string(artist)) / ("album " + std::to_string(album)) / name;
    if (!maker.Make(path, &tags)) {
      std::fprintf(stderr, "cannot make %s\n", path.c_str());
      return 1;
    }
  }
  fs::remove_all(folder / ".templates");
  return 0;
}

long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// Runs the loop until the library's first scan is done; its time in ms, or
// -1 after kScanLimit or a failure.
double Scan(platform::MessageLoop& loop, host::Library& library) {
  const Clock::time_point start = Clock::now();
  while (!(library.progress().done && library.queries() != nullptr)) {
    if (library.failed() || Clock::now() - start > kScanLimit) return -1;
    loop.RunOnce(5);
  }
  return Ms(Clock::now() - start);
}

void Print(const char* name, double value, const char* unit) {
  std::printf("%-28s %.3f %s\n", name, value, unit);
}

void PrintTimes(const std::string& name, const std::vector<double>& ms) {
  std::printf("%-28s p50 %.3f ms  p99 %.3f ms  max %.3f ms  (%zu queries)\n", name.c_str(),
              Quantile(ms, 0.5), Quantile(ms, 0.99), Quantile(ms, 1.0), ms.size());
}

int Run(const fs::path& folder, const std::string& db) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
  platform::MessageLoop loop;
  const auto note = [](const std::string& text) {
    std::fprintf(stderr, "library: %s\n", text.c_str());
  };
  std::int64_t tracks = 0;
  {
    host::Library library(loop, db, note);
    library.Start({fs::absolute(folder).lexically_normal().string()});
    const double first = Scan(loop, library);
    if (first < 0) return 1;
    tracks = library.queries()->TrackCount();
    Print("tracks", static_cast<double>(tracks), "");
    Print("first_scan", first / 1000, "s");
    Print("first_scan_rate", static_cast<double>(tracks) / first * 1000, "files/s");
    Print("rss_after_scan", static_cast<double>(StatusKb("VmRSS:")) / 1024, "MB");
    Print("rss_peak", static_cast<double>(StatusKb("VmHWM:")) / 1024, "MB");
  }
  host::Library library(loop, db, note);
  library.Start();
  const double rescan = Scan(loop, library);
  if (rescan < 0) return 1;
  Print("rescan_unchanged", rescan / 1000, "s");
  std::error_code ec;
  double bytes = static_cast<double>(fs::file_size(db, ec));
  bytes += static_cast<double>(fs::file_size(db + "-wal", ec) * !ec);
  Print("database_size", bytes / 1024 / 1024, "MB");
  Print("database_bytes_per_track", bytes / static_cast<double>(tracks), "B");

  // Searches as a person types them: the titles and artists of tracks
  // picked at random, letter by letter up to a word and a half.
  host::LibraryQueries& q = *library.queries();
  std::mt19937 random(7);
  std::vector<double> search_ms;
  const auto timed = [](std::vector<double>* out, const std::function<void()>& run) {
    const Clock::time_point start = Clock::now();
    run();
    out->push_back(Ms(Clock::now() - start));
  };
  for (int pick = 0; pick < 200; ++pick) {
    const std::optional<host::LibraryTrack> track =
        q.Track(1 + static_cast<std::int64_t>(random() % static_cast<unsigned>(tracks)));
    if (!track) continue;
    for (const std::string& text : {track->title, track->artist}) {
      for (std::size_t n = 1; n <= std::min<std::size_t>(text.size(), 10); ++n) {
        if ((static_cast<unsigned char>(text[n - 1]) & 0xC0) == 0xC0) continue;  // mid-letter
        timed(&search_ms, [&] { q.Search(text.substr(0, n), 0, 50); });
      }
    }
  }
  PrintTimes("search", search_ms);
  // The broadest there are: a single letter, and the extension half the
  // file names share.
  std::vector<double> broad_ms;
  for (int round = 0; round < 4; ++round) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      timed(&broad_ms, [&] { q.Search(std::string(1, letter), 0, 50); });
    }
    timed(&broad_ms, [&] { q.Search("flac", 0, 50); });
  }
  PrintTimes("search_broad", broad_ms);
  std::vector<double> artists_ms, albums_ms, tracks_ms, folder_ms;
  const std::vector<host::LibraryArtist> artists = q.Artists();
  for (int i = 0; i < 50; ++i) {
    timed(&artists_ms, [&] { q.Artists(); });
    const std::string& artist = artists[random() % artists.size()].name;
    std::vector<host::LibraryAlbum> albums;
    timed(&albums_ms, [&] { albums = q.AlbumsOf(artist); });
    if (!albums.empty()) timed(&tracks_ms, [&] { q.TracksOf(artist, albums[0].name); });
    timed(&folder_ms, [&] { q.Folder(fs::absolute(folder).lexically_normal().string()); });
  }
  PrintTimes("browse_artists", artists_ms);
  PrintTimes("browse_albums_of_artist", albums_ms);
  PrintTimes("browse_tracks_of_album", tracks_ms);
  PrintTimes("browse_top_folder", folder_ms);
  Print("query_budget", static_cast<double>(host::LibraryQueries::kQueryBudget.count()), "ms");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 4) return Make(argv[2], std::atoi(argv[3]));
  if (mode == "run" && argc == 4) return Run(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s make FOLDER COUNT | run FOLDER DB\n", argv[0]);
  return 2;
}
