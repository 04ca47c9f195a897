// The player's thread while the library scans 20,000 files: a loop with a
// timer every 10 ms, whose lateness is recorded, that also asks the library
// a search on every tick, as a remote's search box would.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/library/library.h"
#include "platform/message_loop.h"
#include "testing/music_maker.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
constexpr std::int64_t kTickMs = 10;
constexpr auto kScanLimit = std::chrono::seconds(120);
// A hold of the player's thread a person would feel in an answer; the stall
// tests hold every answer to the same.
constexpr double kFeltMs = 50;
// A sanitized build runs the same work a few times slower; the budget is
// for the build a person runs.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kBuildSlowdown = 3;
#else
constexpr double kBuildSlowdown = 1;
#endif

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The calling thread's processor time, in ms.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

TEST(LibraryScaleTest, ThePlayersThreadIsNotHeldPastTheBudgetWhileTwentyThousandFilesAreScanned) {
  testing_support::TempFolder temp("quelvar-library-scale");
  ASSERT_TRUE(temp.ok());
  const fs::path root = temp.path();
  fs::create_directories(root / "templates");
  testing::MusicMaker maker(root / "templates");
  for (int f = 0; f < kFolders; ++f) {
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const fs::path path = root / "music" / ("folder " + std::to_string(f)) /
                            ("track " + std::to_string(i) + ".wav");
      ASSERT_TRUE(maker.Make(path, nullptr)) << path;
    }
  }

  platform::MessageLoop loop;
  std::vector<std::string> notes;
  Library library(loop, (root / "library.db").string(),
                  [&](const std::string& note) { notes.push_back(note); });
  std::vector<double> lateness_ms, held_ms, held_cpu_ms;
  Clock::time_point due = Clock::now() + std::chrono::milliseconds(kTickMs);
  bool finished = false;
  std::function<void()> tick = [&] {
    const Clock::time_point now = Clock::now();
    lateness_ms.push_back(Ms(now - due));
    // What the player's thread spends on the library in one tick.
    const Clock::time_point start = Clock::now();
    const double cpu_start = ThreadCpuMs();
    const LibraryProgress progress = library.progress();
    if (LibraryQueries* q = library.queries()) q->Search("track 4", 0, 50);
    held_cpu_ms.push_back(ThreadCpuMs() - cpu_start);
    held_ms.push_back(Ms(Clock::now() - start));
    if (progress.done) {
      finished = true;
      return;
    }
    due = Clock::now() + std::chrono::milliseconds(kTickMs);
    loop.AddTimer(kTickMs, tick);
  };
  const Clock::time_point scan_start = Clock::now();
  library.Start({(root / "music").string()});
  loop.AddTimer(kTickMs, tick);
  const Clock::time_point deadline = scan_start + kScanLimit;
  while (!finished && Clock::now() < deadline) loop.RunOnce(100);
  const double scan_ms = Ms(Clock::now() - scan_start);

  ASSERT_TRUE(finished) << "the scan did not end within " << kScanLimit.count() << " s";
  ASSERT_NE(library.queries(), nullptr);
  EXPECT_EQ(library.queries()->TrackCount(), kFolders * kFilesPerFolder);
  EXPECT_TRUE(notes.empty());
  std::printf(
      "  %d files scanned in %.0f ms (%.0f files/s); %zu ticks: lateness p50 %.2f p99 %.2f "
      "max %.2f ms; the library's share of a tick p99 %.2f max %.2f ms (processor time "
      "max %.2f ms)\n",
      kFolders * kFilesPerFolder, scan_ms, kFolders * kFilesPerFolder / scan_ms * 1000,
      lateness_ms.size(), Quantile(lateness_ms, 0.5), Quantile(lateness_ms, 0.99),
      Quantile(lateness_ms, 1.0), Quantile(held_ms, 0.99), Quantile(held_ms, 1.0),
      Quantile(held_cpu_ms, 1.0));
  const double budget = static_cast<double>(LibraryQueries::kQueryBudget.count()) * kBuildSlowdown;
  // The work the library makes the player's thread do stays within the
  // budget every time: processor time, which the machine's other work does
  // not add to. Time on the clock also holds what a shared machine takes
  // from the thread now and then, so it is held only to what a person would
  // feel, as the stall tests hold every answer: a thread that waited for the
  // scan (a lock held through a write, a read of the disk) would pass that
  // on many ticks. The figures against the budget are printed above.
  EXPECT_LE(Quantile(held_cpu_ms, 1.0), budget);
  EXPECT_LE(Quantile(held_ms, 0.99), kFeltMs);
  EXPECT_LE(Quantile(lateness_ms, 0.99), kFeltMs);
}

}  // namespace
}  // namespace host
