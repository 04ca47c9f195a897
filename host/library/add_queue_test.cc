// Adds in the background: a folder's or a playlist file's entries come from
// the add queue's thread, in the order the paths were added, and a clear
// drops what is still to come.
#include "host/library/add_queue.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/player/player.h"
#include "platform/file.h"
#include "platform/message_loop.h"
#include "testing/player_messages.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Entries = std::vector<std::string>;
constexpr auto kPatience = 10s;

class BackgroundAddTest : public ::testing::Test {
 protected:
  BackgroundAddTest() : player_(loop_, Options()) { EXPECT_TRUE(scratch_.ok()); }

  static PlayerOptions Options() {
    PlayerOptions options;
    options.add_in_background = true;
    return options;
  }

  HWND hwnd() const { return player_.main_window(); }
  std::string Write(const std::string& name) {
    const std::string path = scratch_ / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(platform::WriteWholeFile(path.c_str(), "x")) << path;
    return path;
  }
  Entries EntriesNow() const {
    Entries entries;
    for (long i = 0; i < testing::Length(hwnd()); ++i)
      entries.push_back(testing::FileAt(hwnd(), i));
    return entries;
  }
  // Runs the loop until the playlist holds count entries (or patience ends).
  void RunUntilLength(long count) {
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (testing::Length(hwnd()) < count && Clock::now() < deadline) loop_.RunOnce(10);
  }

  platform::MessageLoop loop_;
  testing_support::TempFolder scratch_{"quelvar-adds"};
  Player player_;
};

TEST_F(BackgroundAddTest, FolderAndPlaylistEntriesComeInTheOrderThePathsCame) {
  Entries folder;
  for (int i = 0; i < 300; ++i) folder.push_back(Write("lib/" + std::to_string(1000 + i) + ".mp3"));
  const std::string list = scratch_ / "list.m3u";
  ASSERT_TRUE(platform::WriteWholeFile(list.c_str(), "one.ogg\ntwo.ogg\n"));

  EXPECT_EQ(testing::AddFile(hwnd(), scratch_ / "lib"), 1);
  EXPECT_EQ(testing::AddFile(hwnd(), "/music/after-the-folder.mp3"), 1);
  EXPECT_EQ(testing::AddFile(hwnd(), list), 1);
  Entries expected = folder;
  expected.push_back("/music/after-the-folder.mp3");
  expected.push_back(scratch_ / "one.ogg");
  expected.push_back(scratch_ / "two.ogg");
  RunUntilLength(static_cast<long>(expected.size()));
  EXPECT_EQ(EntriesNow(), expected);

  // A song added once everything is in comes last (at once, unless the
  // queue's thread has still to see that it is done).
  testing::AddFile(hwnd(), "/music/last.mp3");
  RunUntilLength(static_cast<long>(expected.size()) + 1);
  EXPECT_EQ(testing::FileAt(hwnd(), static_cast<long>(expected.size())), "/music/last.mp3");
}

TEST_F(BackgroundAddTest, APlaylistFileIsInThePlaylistWhenItsAddReturns) {
  const std::string list = scratch_ / "three.m3u";
  ASSERT_TRUE(platform::WriteWholeFile(list.c_str(), "one.ogg\ntwo.ogg\nthree.ogg\n"));
  // The add waits a few milliseconds for the queue's thread; a machine busy
  // enough to keep that thread from running so long is let off a few times,
  // but without the wait the entries are never there before the loop runs.
  bool whole_at_once = false;
  for (int attempt = 0; attempt < 5 && !whole_at_once; ++attempt) {
    testing::Op(hwnd(), IPC_DELETE);
    EXPECT_EQ(testing::AddFile(hwnd(), list), 1);
    whole_at_once = testing::Length(hwnd()) == 3;
  }
  EXPECT_TRUE(whole_at_once);
  EXPECT_EQ(EntriesNow(),
            (Entries{scratch_ / "one.ogg", scratch_ / "two.ogg", scratch_ / "three.ogg"}));
  // The queue's own notice, still on its way, adds nothing twice.
  for (int i = 0; i < 5; ++i) loop_.RunOnce(10);
  EXPECT_EQ(testing::Length(hwnd()), 3);
}

TEST_F(BackgroundAddTest, AClearDropsWhatIsStillToCome) {
  for (int i = 0; i < 2000; ++i) Write("big/" + std::to_string(i) + ".mp3");
  testing::AddFile(hwnd(), scratch_ / "big");
  testing::Op(hwnd(), IPC_DELETE);
  for (int i = 0; i < 20; ++i) loop_.RunOnce(10);
  EXPECT_EQ(testing::Length(hwnd()), 0);
  // The queue is free again: the next folder comes whole.
  Write("small/a.mp3");
  testing::AddFile(hwnd(), scratch_ / "small");
  RunUntilLength(1);
  EXPECT_EQ(EntriesNow(), Entries{scratch_ / "small/a.mp3"});
}

TEST(AddQueueTest, CancelDropsEntriesNotTakenAndStopsTheExpansion) {
  testing_support::TempFolder scratch{"quelvar-add-queue"};
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(platform::WriteWholeFile((scratch / (std::to_string(i) + ".ogg")).c_str(), "x"));
  }
  std::atomic<int> notices{0};
  AddQueue queue([&] { ++notices; });
  queue.Add(scratch.path(), 100);
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (notices == 0 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_GT(notices, 0);
  queue.Cancel();
  bool more = true;
  EXPECT_TRUE(queue.Take(1000, &more).empty());
  EXPECT_FALSE(more);
  while (queue.busy() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(queue.Take(1000, &more).empty());

  // max_entries bounds one path's entries.
  queue.Add(scratch.path(), 100);
  Entries taken;
  while ((queue.busy() || taken.size() < 100) && Clock::now() < deadline) {
    // In pieces of at most 30.
    const std::vector<std::string> piece = queue.Take(30, &more);
    EXPECT_LE(piece.size(), 30u);
    for (const std::string& entry : piece) taken.push_back(entry);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(taken.size(), 100u);
}

// A cancel, and the queue's end, stop a scan also while it goes through
// folders without songs, where no entry is found to stop at: a player told
// to quit after adding a folder such as /usr would otherwise wait for the
// whole scan, and a song added after a clear would come only after it. The
// scan's opening of folders is watched: after the cancel or the end, it
// opens at most the one it had begun on.
TEST(AddQueueTest, ACancelOrTheEndStopsAScanAmongFoldersWithoutSongs) {
  constexpr int kFolders = 3000;
  for (const bool end : {false, true}) {
    SCOPED_TRACE(end ? "the end" : "a cancel");
    testing_support::TempFolder scratch{"quelvar-add-queue"};
    ASSERT_TRUE(platform::WriteWholeFile((scratch / "a.mp3").c_str(), "x"));
    const std::filesystem::path empty = scratch / "b";
    for (int i = 0; i < kFolders; ++i)
      std::filesystem::create_directories(empty / std::to_string(10000 + i));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, empty.c_str(), IN_OPEN), 0);
    // Folders below b opened since the last call.
    const auto folders_opened = [watch] {
      int count = 0;
      alignas(inotify_event) char buffer[64 * 1024];
      ssize_t got;
      while ((got = read(watch, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          if ((event->mask & IN_ISDIR) != 0 && event->len > 0) ++count;
          at += sizeof(inotify_event) + event->len;
        }
      }
      return count;
    };

    std::mutex mutex;
    std::condition_variable changed;
    bool found = false;
    auto queue = std::make_unique<AddQueue>([&] {
      std::lock_guard<std::mutex> lock(mutex);
      found = true;
      changed.notify_all();
    });
    queue->Add(scratch.path(), Playlist::kMaxEntries);
    {
      std::unique_lock<std::mutex> lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return found; }));
    }
    int before = 0;
    if (end) {
      before = folders_opened();
      queue.reset();
    } else {
      queue->Cancel();
      before = folders_opened();
      const Clock::time_point deadline = Clock::now() + kPatience;
      while (queue->busy() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
      EXPECT_FALSE(queue->busy());
    }
    const int after = folders_opened();
    EXPECT_LE(after, 1) << "opened " << before << " before and " << after << " after, of "
                        << kFolders;
    close(watch);
  }
}

}  // namespace
}  // namespace host
