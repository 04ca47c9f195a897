// Reading tags on workers: which thread reads each file and in what order,
// that a page's file goes first, that one file held for long holds only one
// worker and never the player's thread, what a stop leaves, and that the
// cache and the player answer from the workers' reads without reading a file
// themselves.
#include "host/library/tag_read_ahead.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/library/tag_cache.h"
#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "testing/player_messages.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Bounds every wait for the other threads, so a fault fails the test instead
// of hanging it.
constexpr auto kPatience = 10s;

// A reader that notes which thread read which name, and holds the names
// given to Hold until they are let go. The artist is the name and the read's
// number ("name #n"), so a record read again shows. Shared with the workers
// by a shared_ptr, as a worker may outlive the test's locals.
class Recorder {
 public:
  static std::shared_ptr<Recorder> Make() { return std::make_shared<Recorder>(); }

  static TagReadAhead::Reader ReaderOf(const std::shared_ptr<Recorder>& self) {
    return [self](const std::string& path) { return self->Read(path); };
  }

  void Hold(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.insert(name);
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.clear();
    changed_.notify_all();
  }

  // Waits until n reads have begun on other threads than the test's.
  bool WaitForOtherReads(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return other_reads_.size() >= n; });
  }
  // Waits until n reads have ended.
  bool WaitForEnded(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return ended_ >= n; });
  }

  std::vector<std::string> caller_reads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return caller_reads_;
  }
  std::vector<std::string> other_reads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return other_reads_;
  }

 private:
  TrackInfo Read(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool here = std::this_thread::get_id() == caller_;
    (here ? caller_reads_ : other_reads_).push_back(path);
    TrackInfo info;
    info.artist = path + " #" + std::to_string(caller_reads_.size() + other_reads_.size());
    info.length_ms = 1000;
    changed_.notify_all();
    changed_.wait_for(lock, kPatience, [&] { return held_.count(path) == 0; });
    ++ended_;
    changed_.notify_all();
    return info;
  }

  const std::thread::id caller_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> held_;
  std::vector<std::string> caller_reads_;
  std::vector<std::string> other_reads_;
  std::size_t ended_ = 0;
};

std::vector<std::string> Names(const std::vector<TagReadAhead::Read>& reads) {
  std::vector<std::string> names;
  for (const TagReadAhead::Read& read : reads) names.push_back(read.first);
  return names;
}

TEST(TagReadAheadTest, ReadsEveryQueuedNameOnceInOrderOnAWorker) {
  auto recorder = Recorder::Make();
  recorder->Hold("/m/a.ogg");  // so that a is still being read, and b queued, at the third Add
  TagReadAhead read_ahead(Recorder::ReaderOf(recorder), nullptr, /*workers=*/1,
                          /*demand_workers=*/0);
  read_ahead.Add({"/m/a.ogg", "/m/b.ogg"});
  ASSERT_TRUE(recorder->WaitForOtherReads(1));
  read_ahead.Add({});
  read_ahead.Add({"/m/a.ogg", "/m/b.ogg", "/m/c.ogg"});  // a is being read, b queued already
  recorder->Release();
  ASSERT_TRUE(recorder->WaitForEnded(3));
  ASSERT_TRUE(read_ahead.WaitFor("/m/c.ogg", Clock::now() + kPatience));

  const std::vector<TagReadAhead::Read> taken = read_ahead.TakeRead();
  EXPECT_EQ(Names(taken), (std::vector<std::string>{"/m/a.ogg", "/m/b.ogg", "/m/c.ogg"}));
  EXPECT_EQ(taken[2].second.artist, "/m/c.ogg #3");
  EXPECT_TRUE(recorder->caller_reads().empty());
  EXPECT_TRUE(read_ahead.TakeRead().empty()) << "each read is handed over once";
  EXPECT_FALSE(read_ahead.WaitFor("/m/never.ogg", Clock::now() + kPatience));
}

// A page's file is read before the names queued ahead; waiting for a file
// ends at the deadline while it is held, and once it has been read.
TEST(TagReadAheadTest, ADemandedNameGoesFirstAndCanBeWaitedFor) {
  auto recorder = Recorder::Make();
  recorder->Hold("/m/slow.ogg");
  TagReadAhead read_ahead(Recorder::ReaderOf(recorder), nullptr, /*workers=*/1,
                          /*demand_workers=*/0);
  read_ahead.Add({"/m/slow.ogg", "/m/b.ogg", "/m/c.ogg", "/m/d.ogg"});
  ASSERT_TRUE(recorder->WaitForOtherReads(1));
  read_ahead.Demand("/m/d.ogg");
  read_ahead.Demand("/m/e.ogg");     // never queued
  read_ahead.Demand("/m/slow.ogg");  // being read: nothing more
  EXPECT_FALSE(read_ahead.WaitFor("/m/d.ogg", Clock::now() + 30ms));

  recorder->Release();
  ASSERT_TRUE(read_ahead.WaitFor("/m/c.ogg", Clock::now() + kPatience));
  EXPECT_EQ(
      recorder->other_reads(),
      (std::vector<std::string>{"/m/slow.ogg", "/m/d.ogg", "/m/e.ogg", "/m/b.ogg", "/m/c.ogg"}));
}

// A file that holds its worker for minutes holds only that one: the others
// read on, and a stop does not wait for it beyond kStopWait.
TEST(TagReadAheadTest, AFileHeldForLongHoldsOneWorkerOnly) {
  auto recorder = Recorder::Make();
  recorder->Hold("/m/huge.mp3");
  auto read_ahead = std::make_unique<TagReadAhead>(Recorder::ReaderOf(recorder), nullptr, 2, 0);
  read_ahead->Add({"/m/huge.mp3", "/m/a.ogg", "/m/b.ogg"});
  ASSERT_TRUE(read_ahead->WaitFor("/m/b.ogg", Clock::now() + kPatience));
  EXPECT_EQ(Names(read_ahead->TakeRead()), (std::vector<std::string>{"/m/a.ogg", "/m/b.ogg"}));
  EXPECT_TRUE(read_ahead->reads_under_way());

  const Clock::time_point before = Clock::now();
  read_ahead.reset();
  EXPECT_LT(Clock::now() - before, TagReadAhead::kStopWait + 2s);
  recorder->Release();  // the worker ends on its own, its state with it
  ASSERT_TRUE(recorder->WaitForEnded(3));
}

// A file a page waits for has workers of its own, which read nothing ahead:
// it is read while every other worker is held.
TEST(TagReadAheadTest, ADemandedNameIsReadWhileTheOtherWorkersAreHeld) {
  auto recorder = Recorder::Make();
  recorder->Hold("/m/huge.mp3");
  auto read_ahead = std::make_unique<TagReadAhead>(Recorder::ReaderOf(recorder), nullptr, 1, 1);
  read_ahead->Add({"/m/huge.mp3", "/m/ahead.ogg"});
  ASSERT_TRUE(recorder->WaitForOtherReads(1));
  read_ahead->Demand("/m/now.ogg");
  ASSERT_TRUE(read_ahead->WaitFor("/m/now.ogg", Clock::now() + kPatience));
  EXPECT_EQ(Names(read_ahead->TakeRead()), std::vector<std::string>{"/m/now.ogg"});
  EXPECT_EQ(recorder->other_reads(), (std::vector<std::string>{"/m/huge.mp3", "/m/now.ogg"}));
  recorder->Release();
  ASSERT_TRUE(read_ahead->WaitFor("/m/ahead.ogg", Clock::now() + kPatience));
}

// A player that quits with thousands of names still queued must not read
// them all first: the read under way ends, the rest are dropped.
TEST(TagReadAheadTest, StoppingDropsWhatIsStillQueued) {
  auto recorder = Recorder::Make();
  recorder->Hold("/m/slow.ogg");
  auto read_ahead = std::make_unique<TagReadAhead>(Recorder::ReaderOf(recorder), nullptr, 1, 0);
  read_ahead->Add({"/m/slow.ogg", "/m/next.ogg", "/m/last.ogg"});
  ASSERT_TRUE(recorder->WaitForOtherReads(1));
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    recorder->Release();
  });
  read_ahead.reset();  // waits for the held read, let go meanwhile
  releaser.join();
  ASSERT_TRUE(recorder->WaitForEnded(1));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(recorder->other_reads(), std::vector<std::string>{"/m/slow.ogg"});
}

// A worker the scheduler sets aside while it holds something the player's
// thread needs (the lock the reads are handed over under; in the player also
// the allocator's locks and the condition variables' own) must get the
// processor back while the machine stays busy, or the player's thread waits
// as long as the machine is busy. Here the worker is caught in its notice,
// holding the lock, and its one processor is kept busy by threads of the
// test's own priority until the test's thread has taken the reads, or for
// kBusyFor: ten times what a worker of the busy threads' priority took to be
// given the processor back, a third of what one of idle priority waited.
TEST(TagReadAheadTest, AWorkerSetAsideHoldingTheLockLetsThePlayerOnWhileTheMachineIsBusy) {
  constexpr int kBusyThreads = 8;
  constexpr auto kBusyFor = 300ms;
  cpu_set_t allowed;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
  int processor = 0;
  while (!CPU_ISSET(processor, &allowed)) ++processor;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  // The workers and the busy threads are made after this, on that processor.
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);

  std::atomic<bool> in_notice{false};
  std::atomic<int> busy{0};
  std::atomic<bool> taken{false};
  std::atomic<bool> gave_up{false};
  auto read_ahead = std::make_unique<TagReadAhead>([](const std::string&) { return TrackInfo(); },
                                                   [&] {
                                                     in_notice = true;
                                                     while (busy < kBusyThreads) sched_yield();
                                                   },
                                                   /*workers=*/1, /*demand_workers=*/0);
  read_ahead->Add({"/m/a.ogg"});
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (!in_notice && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(in_notice);

  const Clock::time_point busy_until = Clock::now() + kBusyFor;
  std::vector<std::thread> busy_threads;
  for (int i = 0; i < kBusyThreads; ++i) {
    busy_threads.emplace_back([&] {
      ++busy;
      while (!taken) {
        if (Clock::now() > busy_until) {
          gave_up = true;
          return;
        }
      }
    });
  }
  while (busy < kBusyThreads) std::this_thread::yield();
  const std::vector<TagReadAhead::Read> reads = read_ahead->TakeRead();
  taken = true;
  for (std::thread& thread : busy_threads) thread.join();
  read_ahead.reset();
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
  EXPECT_FALSE(gave_up) << "the reads were taken only once the processor was free";
  EXPECT_EQ(Names(reads), std::vector<std::string>{"/m/a.ogg"});
}

// The record of name once a worker has read it: a read is handed over a
// moment after it ends, and a busy machine may keep a worker from it past
// the short wait, so the cache is asked again until then.
const TrackInfo& LookupOnceRead(TagCache& cache, const std::string& name) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (&cache.Lookup(name) == &TagCache::unknown() && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  return cache.Lookup(name);
}

TEST(TagCacheReadAheadTest, LookupsAnswerFromTheWorkersAndNeverReadHere) {
  auto recorder = Recorder::Make();
  TagCache cache(Recorder::ReaderOf(recorder));
  cache.ReadAhead({"/m/ignored.ogg"});  // off: nothing happens
  cache.EnableReadAhead();
  // One at a time: several workers read ahead, and the numbers below need a
  // read before b's.
  cache.ReadAhead({"/m/a.ogg"});
  ASSERT_TRUE(recorder->WaitForEnded(1));
  cache.ReadAhead({"/m/b.ogg"});
  ASSERT_TRUE(recorder->WaitForEnded(2));

  EXPECT_EQ(LookupOnceRead(cache, "/m/a.ogg").artist, "/m/a.ogg #1");
  EXPECT_EQ(LookupOnceRead(cache, "/m/b.ogg").artist, "/m/b.ogg #2");
  // Never queued: asked of a worker.
  EXPECT_EQ(LookupOnceRead(cache, "/m/c.ogg").artist, "/m/c.ogg #3");
  TagCache::Slot slot;
  EXPECT_EQ(cache.Lookup("/m/a.ogg", slot).artist, "/m/a.ogg #1");
  EXPECT_EQ(cache.Lookup("/m/a.ogg", slot).artist, "/m/a.ogg #1");
  EXPECT_TRUE(recorder->caller_reads().empty());
}

// A file still unread after the short wait answers empty tags and an
// unknown length, and its own once read; the waits for many such files stay
// within the budget, so a page of them never stalls.
TEST(TagCacheReadAheadTest, AFileStillUnreadAnswersUnknownUntilItIsRead) {
  auto recorder = Recorder::Make();
  for (int i = 0; i < 50; ++i) recorder->Hold("/m/held" + std::to_string(i) + ".mp3");
  TagCache cache(Recorder::ReaderOf(recorder));
  cache.EnableReadAhead();

  TagCache::Slot slot;
  const Clock::time_point before = Clock::now();
  EXPECT_EQ(&cache.Lookup("/m/held0.mp3", slot), &TagCache::unknown());
  for (int round = 0; round < 5; ++round) {
    for (int i = 1; i < 50; ++i) {
      EXPECT_EQ(cache.Lookup("/m/held" + std::to_string(i) + ".mp3").length_ms, -1);
    }
  }
  // 246 lookups: without the budget, about 2.5 s of waits.
  EXPECT_LT(Clock::now() - before, 1s);
  EXPECT_EQ(TagCache::unknown().artist, "");
  EXPECT_EQ(TagCache::unknown().title, "");

  recorder->Release();
  ASSERT_TRUE(recorder->WaitForEnded(50));
  EXPECT_EQ(LookupOnceRead(cache, "/m/held0.mp3").length_ms, 1000);
  EXPECT_EQ(cache.Lookup("/m/held0.mp3", slot).length_ms, 1000);
  EXPECT_EQ(cache.Lookup("/m/held0.mp3", slot).artist.rfind("/m/held0.mp3 #", 0), 0u);
  EXPECT_TRUE(recorder->caller_reads().empty());
}

TEST(PlayerReadAheadTest, AddedSongsAreReadOnWorkersAndAnsweredFromThem) {
  auto recorder = Recorder::Make();
  platform::MessageLoop loop;
  PlayerOptions options;
  options.tag_reader = Recorder::ReaderOf(recorder);
  options.read_tags_ahead = true;
  Player player(loop, std::move(options));

  const std::vector<std::string> songs = {"/music/01.mp3", "/music/02.mp3", "/music/03.mp3"};
  for (const std::string& song : songs) testing::AddFile(player.main_window(), song);
  ASSERT_TRUE(recorder->WaitForEnded(songs.size()));
  std::set<std::string> artists;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const std::string name = testing::FileAt(player.main_window(), static_cast<long>(i));
    // Handed over a moment after the read ends, through the workers' notice.
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (testing::FieldOf(player.main_window(), name, "artist").empty() &&
           Clock::now() < deadline) {
      loop.RunOnce(5);
    }
    const std::string artist = testing::FieldOf(player.main_window(), name, "artist");
    EXPECT_EQ(artist.rfind(songs[i] + " #", 0), 0u) << artist;
    artists.insert(artist);
  }
  EXPECT_EQ(artists.size(), songs.size());
  EXPECT_TRUE(recorder->caller_reads().empty());
}

// A track started before its file was read plays with an unknown length;
// the length reaches the output once the file is read, and the track ends
// there and the player moves on: also when a page asks about the playing
// file before the workers' notice comes, and so takes the read in first.
TEST(PlayerReadAheadTest, ATrackStartedUnreadEndsOnceItsLengthIsKnown) {
  for (const bool asked_first : {false, true}) {
    SCOPED_TRACE(asked_first ? "a page asks first" : "the notice comes first");
    auto recorder = Recorder::Make();
    recorder->Hold("/music/01.mp3");
    platform::ManualClock clock(1000);
    platform::MessageLoop loop(&clock);
    PlayerOptions options;
    options.tag_reader = Recorder::ReaderOf(recorder);
    options.read_tags_ahead = true;
    Player player(loop, std::move(options));
    const HWND window = player.main_window();
    testing::AddFile(window, "/music/01.mp3");
    testing::AddFile(window, "/music/02.mp3");

    testing::Button(window, WINAMP_BUTTON2);
    EXPECT_EQ(testing::Status(window), 1);
    EXPECT_EQ(testing::Op(window, IPC_GETOUTPUTTIME, 2), -1);
    clock.Advance(1500);
    testing::RunPending(loop);
    EXPECT_EQ(testing::Position(window), 0) << "no end while the length is unknown";

    recorder->Release();
    ASSERT_TRUE(recorder->WaitForEnded(2));
    Clock::time_point deadline = Clock::now() + kPatience;
    while (asked_first && testing::FieldOf(window, "/music/01.mp3", "artist").empty() &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);  // the loop not run: the notice waits
    }
    deadline = Clock::now() + kPatience;
    while (testing::Position(window) == 0 && Clock::now() < deadline) {
      loop.RunOnce(10);  // the workers' notice, then the end of the track
    }
    EXPECT_EQ(testing::Position(window), 1);
    EXPECT_EQ(testing::Status(window), 1);
  }
}

}  // namespace
}  // namespace host
