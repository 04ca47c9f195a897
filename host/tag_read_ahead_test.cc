// Reading tags ahead: on which thread each file is read, in what order, what
// a stop leaves unread, and that the cache and the player take the reads in
// without reading the files again on the player's thread.
#include "host/tag_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/player.h"
#include "host/player_test_support.h"
#include "host/tag_cache.h"
#include "platform/message_loop.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// Bounds every wait for the other thread, so a fault fails the test instead
// of hanging it.
constexpr auto kPatience = 10s;

// A reader that notes which thread read which name. The artist is the name
// and the read's number ("name #n"), so a record that was read again shows.
class RecordingReader {
 public:
  TagReadAhead::Reader reader() {
    return [this](const std::string& path) {
      std::unique_lock<std::mutex> lock(mutex_);
      const bool here = std::this_thread::get_id() == caller_;
      (here ? caller_reads_ : other_reads_).push_back(path);
      TrackInfo info;
      info.artist = path + " #" + std::to_string(caller_reads_.size() + other_reads_.size());
      changed_.notify_all();
      return info;
    };
  }

  // Waits until the other thread has begun to read n names; false on
  // running out of patience. The thread hands each read over before it
  // begins the next, so the first n - 1 are then handed over: tests queue
  // one name more than they need, for this.
  bool WaitForOtherReads(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return other_reads_.size() >= n; });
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
  const std::thread::id caller_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> caller_reads_;
  std::vector<std::string> other_reads_;
};

TEST(TagReadAheadTest, ReadsEveryQueuedNameInOrderOnItsOwnThread) {
  RecordingReader recorder;
  TagReadAhead read_ahead(recorder.reader());
  read_ahead.Add({"/m/a.ogg", "/m/b.ogg"});
  read_ahead.Add({});
  read_ahead.Add({"/m/c.ogg", "/m/sentinel.ogg"});
  ASSERT_TRUE(recorder.WaitForOtherReads(4));

  std::vector<TagReadAhead::Read> taken = read_ahead.TakeRead();
  const std::vector<std::string> names = {"/m/a.ogg", "/m/b.ogg", "/m/c.ogg"};
  ASSERT_GE(taken.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(taken[i].first, names[i]);
    EXPECT_EQ(taken[i].second.artist, names[i] + " #" + std::to_string(i + 1));
  }
  EXPECT_TRUE(recorder.caller_reads().empty());
  for (const TagReadAhead::Read& read : read_ahead.TakeRead()) {
    EXPECT_EQ(read.first, "/m/sentinel.ogg") << "each read is handed over once";
  }
}

// A player that quits with thousands of names still queued must not read
// them all first: the read under way ends, the rest are dropped.
TEST(TagReadAheadTest, StoppingFinishesTheReadUnderWayAndDropsTheRest) {
  std::mutex mutex;
  std::condition_variable changed;
  bool reading = false;
  bool released = false;
  int reads = 0;
  auto read_ahead = std::make_unique<TagReadAhead>([&](const std::string&) {
    std::unique_lock<std::mutex> lock(mutex);
    ++reads;
    reading = true;
    changed.notify_all();
    changed.wait_for(lock, kPatience, [&] { return released; });
    return TrackInfo{};
  });
  read_ahead->Add({"/m/slow.ogg", "/m/next.ogg", "/m/last.ogg"});
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return reading; }));
  }
  // The stop waits for the first read; it is let go once the stop has had
  // ample time to be asked for.
  std::thread stopper([&] { read_ahead.reset(); });
  std::this_thread::sleep_for(200ms);
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  changed.notify_all();
  stopper.join();
  EXPECT_EQ(reads, 1);
}

TEST(TagCacheReadAheadTest, LookupsTakeInWhatWasReadAheadAndKeepWhatTheyHold) {
  RecordingReader recorder;
  TagCache cache(recorder.reader());
  cache.ReadAhead({"/m/ignored.ogg"});  // off: nothing happens
  cache.EnableReadAhead();

  // A name read here first keeps that record, even when the read-ahead
  // thread reads it too: a playlist entry's Slot may hold it.
  TagCache::Slot slot;
  EXPECT_EQ(cache.Lookup("/m/a.ogg", slot).artist, "/m/a.ogg #1");
  cache.ReadAhead({"/m/a.ogg", "/m/b.ogg", "/m/c.ogg", "/m/sentinel.ogg"});
  ASSERT_TRUE(recorder.WaitForOtherReads(4));

  EXPECT_EQ(cache.Lookup("/m/b.ogg").artist, "/m/b.ogg #3");
  EXPECT_EQ(cache.Lookup("/m/c.ogg").artist, "/m/c.ogg #4");
  EXPECT_EQ(cache.Lookup("/m/a.ogg", slot).artist, "/m/a.ogg #1");
  EXPECT_EQ(cache.Lookup("/m/a.ogg").artist, "/m/a.ogg #1");
  EXPECT_EQ(recorder.caller_reads(), std::vector<std::string>{"/m/a.ogg"});

  // A name never queued is still read at once.
  EXPECT_EQ(cache.Lookup("/m/d.ogg").artist, "/m/d.ogg #6");
  EXPECT_EQ(recorder.caller_reads(), (std::vector<std::string>{"/m/a.ogg", "/m/d.ogg"}));
  EXPECT_EQ(recorder.other_reads(),
            (std::vector<std::string>{"/m/a.ogg", "/m/b.ogg", "/m/c.ogg", "/m/sentinel.ogg"}));
}

// A page that wants files before the read-ahead thread comes to them reads
// them itself; the thread then passes them by instead of reading them again.
TEST(TagCacheReadAheadTest, NamesReadHereAreNotReadAgainAhead) {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  RecordingReader recorder;
  TagReadAhead::Reader record = recorder.reader();
  TagCache cache([&](const std::string& path) {
    TrackInfo info = record(path);
    if (path == "/m/slow.ogg") {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, kPatience, [&] { return released; });
    }
    return info;
  });
  cache.EnableReadAhead();
  cache.ReadAhead({"/m/slow.ogg", "/m/b.ogg", "/m/c.ogg", "/m/sentinel.ogg"});
  ASSERT_TRUE(recorder.WaitForOtherReads(1));  // held in the slow read

  EXPECT_EQ(cache.Lookup("/m/c.ogg").artist, "/m/c.ogg #2");
  EXPECT_EQ(cache.Lookup("/m/b.ogg").artist, "/m/b.ogg #3");
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  changed.notify_all();
  ASSERT_TRUE(recorder.WaitForOtherReads(2));
  EXPECT_EQ(recorder.other_reads(), (std::vector<std::string>{"/m/slow.ogg", "/m/sentinel.ogg"}));
  EXPECT_EQ(cache.Lookup("/m/b.ogg").artist, "/m/b.ogg #3");
  EXPECT_EQ(recorder.caller_reads(), (std::vector<std::string>{"/m/c.ogg", "/m/b.ogg"}));
}

TEST(PlayerReadAheadTest, AddedSongsAreReadAheadAndAnsweredWithoutReadingAgain) {
  RecordingReader recorder;
  platform::MessageLoop loop;
  PlayerOptions options;
  options.tag_reader = recorder.reader();
  options.read_tags_ahead = true;
  Player player(loop, std::move(options));

  const std::vector<std::string> songs = {"/music/01.mp3", "/music/02.mp3", "/music/03.mp3"};
  for (const std::string& song : songs) testing::AddFile(player.main_window(), song);
  testing::AddFile(player.main_window(), "/music/sentinel.mp3");
  ASSERT_TRUE(recorder.WaitForOtherReads(songs.size() + 1));
  for (std::size_t i = 0; i < songs.size(); ++i) {
    EXPECT_EQ(testing::FieldOf(player.main_window(), testing::FileAt(player.main_window(), static_cast<long>(i)),
                               "artist"),
              songs[i] + " #" + std::to_string(i + 1));
  }
  EXPECT_TRUE(recorder.caller_reads().empty());
}

}  // namespace
}  // namespace host
