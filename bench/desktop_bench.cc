// The desktop front end's main window over the real player: how long it
// takes to open (built, shown, mapped and drawn once), and how long one
// redraw of the playlist table takes while scrolling, after a jump of many
// rows and after a scroll of three, for a small playlist and a big one side
// by side. The table is virtual, so the big one should cost what the small
// one costs. A plain program that prints numbers; it needs a display:
//
//   desktop_bench [small] [big]       (default 1000 and 100000 entries)
//
// Tags come from a reader that makes them up from the entry's name, so the
// numbers are the window's and not the disk's (the player caches tags after
// their first read anyway).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/desktop/fltk.h"
#include "host/desktop/fltk_loop.h"
#include "host/desktop/main_window.h"
#include "host/desktop/playlist_table.h"
#include "host/player/player.h"
#include "platform/message_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Drawn and done: FLTK has drawn, and the X server has carried it out.
void DrawNow() {
  Fl::flush();
  XSync(fl_display, False);
}

struct Timing {
  double mean_ms = 0;
  double p95_ms = 0;
};

Timing Summarise(std::vector<double> samples) {
  Timing t;
  for (double s : samples) t.mean_ms += s;
  t.mean_ms /= static_cast<double>(samples.size());
  std::sort(samples.begin(), samples.end());
  t.p95_ms = samples[samples.size() * 95 / 100];
  return t;
}

struct Result {
  long cells = 0;
  double open_ms = 0;
  Timing jump;
  Timing step;
};

constexpr int kScrolls = 300;

Result Measure(long entries) {
  platform::MessageLoop loop;
  host::PlayerOptions options;
  options.tag_reader = [](const std::string& path) {
    host::TrackInfo info;
    const std::size_t cut = path.rfind('/');
    info.artist = "Artist " + path.substr(cut + 1, 3);
    info.title = "A Title of Usual Length " + path.substr(cut + 1);
    info.album = "Collected Measurements, Volume " + path.substr(cut + 1, 2);
    info.length_ms = 200000 + static_cast<int>(path.size()) * 1000;
    return info;
  };
  host::Player player(loop, std::move(options));
  sdk::PlayerClient client(player.main_window());
  for (long i = 0; i < entries; ++i) client.Add("/bench/music/" + std::to_string(i) + ".flac");
  host::desktop::FltkLoop bridge(loop);

  Result result;
  const Clock::time_point start = Clock::now();
  host::desktop::MainWindow window(client, {});
  window.Refresh(true);
  window.show();
  // Drawn once the X server has exposed it.
  window.wait_for_expose();
  DrawNow();
  result.open_ms = MsSince(start);

  host::desktop::PlaylistTable& table = window.table();
  // Counts the cells drawn, which shows that every redraw measured drew.
  auto row_text = table.row_text;
  table.row_text = [&](std::size_t row) -> const sdk::EntryText& {
    ++result.cells;
    return row_text(row);
  };
  const int rows = static_cast<int>(entries);
  std::vector<double> jumps, steps;
  // Jumps land all over the list, as dragging the scroll bar does.
  for (int k = 0; k < kScrolls; ++k) {
    const int row = static_cast<int>((static_cast<long>(k) * 7919) % std::max(1, rows - 40));
    const Clock::time_point t = Clock::now();
    table.row_position(row);
    DrawNow();
    jumps.push_back(MsSince(t));
  }
  // Three rows at a time, as a mouse wheel does, from a quarter down.
  const int from = rows / 4;
  for (int k = 0; k < kScrolls; ++k) {
    const Clock::time_point t = Clock::now();
    table.row_position(from + (3 * k) % std::max(1, rows / 2));
    DrawNow();
    steps.push_back(MsSince(t));
  }
  result.jump = Summarise(jumps);
  result.step = Summarise(steps);
  window.hide();
  DrawNow();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const long small = argc > 1 ? std::atol(argv[1]) : 1000;
  const long big = argc > 2 ? std::atol(argv[2]) : 100000;
  if (small <= 0 || big <= 0) {
    std::fprintf(stderr, "usage: %s [small] [big]\n", argv[0]);
    return 2;
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "desktop_bench: needs a display (run it under xvfb-run)\n");
    return 1;
  }
  fl_open_display();
  Fl::scheme("gtk+");
  Measure(small);  // warms fonts and caches, so neither column pays for it
  const Result a = Measure(small);
  const Result b = Measure(big);
  auto ratio = [](double x, double y) { return y > 0 ? x / y : 0.0; };
  std::printf("Desktop front end: the main window over the real player, drawn on DISPLAY %s\n",
              std::getenv("DISPLAY"));
  std::printf("%-40s %14ld %14ld %8s\n", "entries", small, big, "big/small");
  std::printf("%-40s %14.1f %14.1f %8.2f\n", "window open, built to drawn (ms)", a.open_ms,
              b.open_ms, ratio(b.open_ms, a.open_ms));
  std::printf("%-40s %14.3f %14.3f %8.2f\n", "redraw after a jump, mean (ms)", a.jump.mean_ms,
              b.jump.mean_ms, ratio(b.jump.mean_ms, a.jump.mean_ms));
  std::printf("%-40s %14.3f %14.3f %8.2f\n", "redraw after a jump, p95 (ms)", a.jump.p95_ms,
              b.jump.p95_ms, ratio(b.jump.p95_ms, a.jump.p95_ms));
  std::printf("%-40s %14.3f %14.3f %8.2f\n", "redraw after 3 rows, mean (ms)", a.step.mean_ms,
              b.step.mean_ms, ratio(b.step.mean_ms, a.step.mean_ms));
  std::printf("%-40s %14.3f %14.3f %8.2f\n", "redraw after 3 rows, p95 (ms)", a.step.p95_ms,
              b.step.p95_ms, ratio(b.step.p95_ms, a.step.p95_ms));
  std::printf("%-40s %14.1f %14.1f\n", "cells drawn per redraw", a.cells / (2.0 * kScrolls),
              b.cells / (2.0 * kScrolls));
  std::printf("(%d redraws each; a jump lands anywhere in the list, as the scroll bar does)\n",
              kScrolls);
  return 0;
}
