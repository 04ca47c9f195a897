// Building and writing each page kind, start to end: format choice, player
// questions (to the real player, over its message interface, with tags from
// memory), the page in one string, the response file written once and the
// bytes handed to a sink. A baseline for the end-to-end benchmarks: what one
// answer costs the player's thread before any socket is involved.
//
// BM_WriteFileOnly writes a page's worth of bytes to the response file alone,
// the way the writer does (kept open, overwritten in place), so the share of
// building against writing can be read off. BM_OverwriteFile opens and closes
// the file for each write; BM_TruncateAndWriteFile also cuts it to zero first,
// which costs a disk flush at every close.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/player/player.h"
#include "platform/file.h"
#include "platform/message_loop.h"
#include "plugin/render/gzip_body.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/settings/plugin_state.h"
#include "testing/temp_folder.h"

namespace {

constexpr int kPlaylistEntries = 10000;
constexpr int kSpecialEntries = 100;
constexpr std::size_t kStylesheetBytes = 3000;

// Counts the bytes; like a connection whose socket takes the whole answer at
// once, it keeps no copy of what the writer hands over by view.
class CountingSink : public ResponseSink {
 public:
  void Deliver(std::string bytes) override { delivered += bytes.size(); }
  void DeliverCopy(std::string_view bytes) override { delivered += bytes.size(); }
  std::size_t delivered = 0;
};

// One player with a 10,000-entry playlist and one plug-in state, shared by
// every benchmark of the run.
class World {
 public:
  World() : player_(loop_, Options()) {
    if (!folder_.ok()) {
      std::fprintf(stderr, "pages_bench: cannot make a temporary folder\n");
      std::exit(1);
    }
    for (int i = 0; i < kPlaylistEntries; ++i) {
      player_.AddPath(folder_ / "music/Artist " + std::to_string(i % 97) + "/" + std::to_string(i) +
                      " Song & Title.mp3");
    }
    std::string css;
    while (css.size() < kStylesheetBytes) css += "td#Element p { margin: 0 0.5em; color: #333; }\n";
    std::ofstream(folder_ / "style.css") << css;
    // Dated back, as a stylesheet in use is written long before the pages that
    // copy it: the plug-in rereads a file changed in the last seconds.
    std::filesystem::last_write_time(
        folder_ / "style.css",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    state_ = std::make_unique<PluginState>();
    state_->file.SetDirectory(folder_.path());
    state_->hwndWinamp = player_.main_window();
    state_->SetStylesheet(folder_ / "style.css");
    state_->SetLogFile(folder_ / "log.txt");
    state_->response.SetExtendedFormat(
        "$playlist_id$$song_artist$$song_title$$song_album$$song_length$$song_track$$song_year$"
        "$song_genre$");
    for (int i = 0; i < kSpecialEntries; ++i) {
      state_->lists.songQueue.Enqueue(i * 7);
      // Appended to path(): here the folder's operator/ trips gcc 12's false
      // -Wrestrict at -O3.
      state_->lists.blockList.Add(folder_.path() + "music/blocked " + std::to_string(i) + ".mp3");
    }
  }
  PluginState& state() { return *state_; }
  RenderCache& cache() { return cache_; }
  // The plug-in's folder, ending with '/'.
  const std::string& dir() const { return folder_.path(); }

 private:
  RenderCache cache_;
  static host::PlayerOptions Options() {
    host::PlayerOptions options;
    options.shuffle_seed = 1;
    options.tag_reader = [](const std::string& path) {
      host::TrackInfo info;
      info.artist = "Artist of " + path.substr(path.size() > 20 ? path.size() - 20 : 0);
      info.title = "Song & <Title>";
      info.album = "Album";
      info.genre = "Jazz";
      info.track = 3;
      info.year = 1999;
      info.length_ms = 215000;
      return info;
    };
    return options;
  }

  platform::MessageLoop loop_;
  host::Player player_;
  testing_support::TempFolder folder_{"quelvar-pages-bench"};  // outlives state_
  std::unique_ptr<PluginState> state_;
};

World& TheWorld() {
  static World world;
  return world;
}

// Runs send on a fresh writer per iteration, as the server does per request.
template <class Send>
void RunPage(benchmark::State& bench, const char* output, const char* info, Send send,
             bool gzip = false) {
  World& world = TheWorld();
  CountingSink sink;
  HttpRequest request;
  request.szOutput = output;
  request.szInfo = info;
  request.sink = &sink;
  request.acceptsGzip = gzip;
  for (auto _ : bench) {
    ResponseWriter writer(world.state(), world.cache(), request);
    send(writer);
  }
  const auto pages = static_cast<double>(bench.iterations());
  bench.counters["bytes_per_page"] = pages > 0 ? static_cast<double>(sink.delivered) / pages : 0;
  bench.SetBytesProcessed(static_cast<std::int64_t>(sink.delivered));
}

const char* Format(const benchmark::State& bench) { return bench.range(0) == 0 ? "html" : "xml"; }

void BM_MessagePage(benchmark::State& bench) {
  RunPage(bench, Format(bench), "",
          [](ResponseWriter& w) { w.SendMessagePage("Playlist Cleared"); });
}
void BM_AuthFailurePage(benchmark::State& bench) {
  RunPage(bench, Format(bench), "", [](ResponseWriter& w) { w.SendAuthFailurePage(); });
}
void BM_CurrentSongPage(benchmark::State& bench) {
  RunPage(bench, Format(bench), "basic", [](ResponseWriter& w) { w.SendCurrentSongPage(); });
}
void BM_IndexedSongPage(benchmark::State& bench) {
  RunPage(bench, Format(bench), "extended", [](ResponseWriter& w) { w.SendIndexedSongPage(1234); });
}
// range(1): entries listed (0: the whole playlist).
void BM_PlaylistPage(benchmark::State& bench) {
  const int limit = static_cast<int>(bench.range(1));
  RunPage(bench, Format(bench), "basic",
          [limit](ResponseWriter& w) { w.SendPlaylistPage(0, limit); });
}
// The whole 10,000-entry page for a client that takes gzip, beside
// BM_PlaylistPage/1/0 (the same page plain): what compressing costs the
// player's thread, and bytes_per_page what it saves on the wire.
void BM_PlaylistPageGzip(benchmark::State& bench) {
  RunPage(
      bench, Format(bench), "basic", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); }, true);
}
// Compression alone of the 10,000-entry XML page at zlib's levels: why the
// answers take the fastest (kGzipLevel).
void BM_GzipPlaylistBody(benchmark::State& bench) {
  static const std::string body = [] {
    World& world = TheWorld();
    std::string text;
    struct Keep : ResponseSink {
      std::string* out;
      void Deliver(std::string bytes) override { *out = std::move(bytes); }
    } keep;
    keep.out = &text;
    HttpRequest request;
    request.szOutput = "xml";
    request.szInfo = "basic";
    request.sink = &keep;
    ResponseWriter(world.state(), world.cache(), request).SendPlaylistPage(0, 0);
    return text;
  }();
  const int level = static_cast<int>(bench.range(0));
  std::string out;
  for (auto _ : bench) {
    out.clear();
    AppendGzip(body, out, level);
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["plain_bytes"] = static_cast<double>(body.size());
  bench.counters["gzip_bytes"] = static_cast<double>(out.size());
}
void BM_PlaylistPageExtended(benchmark::State& bench) {
  RunPage(bench, Format(bench), "extended", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); });
}
void BM_BlockListPage(benchmark::State& bench) {
  RunPage(bench, Format(bench), "basic",
          [](ResponseWriter& w) { w.SendSpecialResponsePage(SpecialListKind::kBlock); });
}
void BM_QueuePage(benchmark::State& bench) {
  RunPage(bench, Format(bench), "basic",
          [](ResponseWriter& w) { w.SendSpecialResponsePage(SpecialListKind::kQueue); });
}
void BM_SettingsPage(benchmark::State& bench) {
  RunPage(bench, Format(bench), "",
          [](ResponseWriter& w) { w.SendSettingsPage("127.0.0.1:8080"); });
}

// The response file's write alone, for a page of range(0) bytes.
template <class Write>
void WriteFile(benchmark::State& bench, Write write) {
  const std::string bytes(static_cast<std::size_t>(bench.range(0)), 'x');
  const std::string path = TheWorld().dir() + ResponseWriter::kResponseFileName;
  for (auto _ : bench) benchmark::DoNotOptimize(write(path.c_str(), bytes));
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) * bench.range(0));
}
void BM_WriteFileOnly(benchmark::State& bench) {
  platform::OverwrittenFile file;
  WriteFile(bench,
            [&file](const char* path, std::string_view bytes) { return file.Write(path, bytes); });
}
void BM_OverwriteFile(benchmark::State& bench) { WriteFile(bench, platform::OverwriteFile); }
void BM_TruncateAndWriteFile(benchmark::State& bench) {
  WriteFile(bench, platform::WriteWholeFile);
}

BENCHMARK(BM_MessagePage)->Arg(0)->Arg(1);
BENCHMARK(BM_AuthFailurePage)->Arg(0)->Arg(1);
BENCHMARK(BM_CurrentSongPage)->Arg(0)->Arg(1);
BENCHMARK(BM_IndexedSongPage)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaylistPage)->Args({0, 100})->Args({1, 100})->Args({0, 0})->Args({1, 0});
BENCHMARK(BM_PlaylistPageGzip)->Arg(0)->Arg(1);
BENCHMARK(BM_GzipPlaylistBody)->Arg(1)->Arg(6)->Arg(9);
BENCHMARK(BM_PlaylistPageExtended)->Arg(0)->Arg(1);
BENCHMARK(BM_BlockListPage)->Arg(0)->Arg(1);
BENCHMARK(BM_QueuePage)->Arg(0)->Arg(1);
BENCHMARK(BM_SettingsPage)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteFileOnly)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_OverwriteFile)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_TruncateAndWriteFile)->Arg(4096)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
