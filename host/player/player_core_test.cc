// The player's core without a window: its typed calls, what it reports to
// whatever drives it, and the changes it collects between two takes.
#include "host/player/player_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_loop.h"
#include "sdk/change_notice.h"

namespace host {
namespace {

// Drives a PlayerCore over three songs, with hooks that only record what it reports and a clock
// that moves when a test advances it. Nothing passes an end on by itself, so a test walks each
// step: advance the clock, turn the loop so that the report arrives, give its serial to
// TrackEnded, then to EndOfTrack. The recorded reports are shared between the hooks and the test
// bodies.
class PlayerCoreTest : public ::testing::Test {
 protected:
  PlayerCoreTest() : loop_(&clock_), options_(Options()), core_(loop_, options_, Hooks()) {
    for (const char* path : {"/music/a.flac", "/music/b.flac", "/music/c.flac"}) core_.Add(path);
    // Takes whatever the adds noted, so that a test's first change is again the first since a take
    // and gets reported.
    core_.TakeChanges();
    pending_reports_ = 0;
  }

  // Every song is 10 s long.
  static PlayerOptions Options() {
    PlayerOptions options;
    options.tag_reader = [](const std::string&) {
      TrackInfo info;
      info.length_ms = 10000;
      return info;
    };
    return options;
  }
  PlayerCoreHooks Hooks() {
    PlayerCoreHooks hooks;
    // Runs inside the output's own report, where TrackEnded must not be called, so it just keeps
    // the serial and the result.
    hooks.track_ended = [this](WPARAM serial, bool failed) { ended_.push_back({serial, failed}); };
    hooks.tags_waiting = [] {};
    hooks.entries_waiting = [] {};
    hooks.changes_pending = [this] { ++pending_reports_; };
    hooks.announce_end = [this](WPARAM serial) { announced_.push_back(serial); };
    hooks.ask_next = [] { return LRESULT{-1}; };  // nothing prepared: these tests end tracks
    hooks.track_started = [](WPARAM) {};
    return hooks;
  }

  struct Ended {
    WPARAM serial;
    bool failed;
  };
  // The order matters: the loop uses the clock, and the core uses the loop, the options and,
  // through its hooks, the recorders. Declared last, the core is destroyed first.
  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::vector<Ended> ended_;
  std::vector<WPARAM> announced_;
  int pending_reports_ = 0;
  PlayerOptions options_;
  PlayerCore core_;
};

TEST_F(PlayerCoreTest, CallsChangeTheStateAndTheChangesWaitToBeTaken) {
  core_.SetPosition(1);
  core_.Play();
  core_.SetVolume(-5);
  core_.ToggleRepeat();
  EXPECT_EQ(pending_reports_, 1) << "reported once until taken";
  EXPECT_EQ(core_.TakeChanges(), sdk::kChangedPosition | sdk::kChangedTransport |
                                     sdk::kChangedVolume | sdk::kChangedToggles);
  EXPECT_EQ(core_.TakeChanges(), 0u);
  EXPECT_EQ(core_.state(), PlayerCore::State::kPlaying);
  EXPECT_EQ(core_.position(), 1u);
  EXPECT_EQ(core_.volume(), 0) << "clamped";
  EXPECT_TRUE(core_.repeat());
  EXPECT_STREQ(core_.FileName(1), "/music/b.flac");
  EXPECT_EQ(core_.FileName(3), nullptr);
  EXPECT_EQ(core_.TrackLengthMs(), 10000);
  // Elapsed time counts from the start of play: the clock goes from 1000 to 3500, giving 2500.
  clock_.Advance(2500);
  EXPECT_EQ(core_.ElapsedMs(), 2500);
  EXPECT_EQ(core_.JumpToTime(12000), 1) << "past the end";

  // Both values are already in effect, as -5 was clamped to 0 and entry 1 is current, so neither
  // call notes a change.
  core_.SetVolume(0);
  core_.SetPosition(1);
  EXPECT_EQ(core_.TakeChanges(), sdk::kChangedTransport) << "only the jump changed something";
  EXPECT_EQ(pending_reports_, 2);
}

TEST_F(PlayerCoreTest, AnEndReportedForThePlayGoingOnIsAnnouncedAndMovesOn) {
  core_.Play();
  clock_.Advance(10000);
  loop_.RunOnce(0);
  ASSERT_EQ(ended_.size(), 1u) << "the output's end reached the hook";
  const Ended end = ended_.front();
  EXPECT_FALSE(end.failed);

  core_.TrackEnded(end.serial + 1, false);
  EXPECT_TRUE(announced_.empty()) << "a play replaced since is not announced";
  core_.TrackEnded(end.serial, false);
  // TrackEnded only announces; the move to the next entry waits for EndOfTrack.
  ASSERT_EQ(announced_, std::vector<WPARAM>{end.serial});
  core_.TakeChanges();
  core_.EndOfTrack(end.serial);
  EXPECT_EQ(core_.position(), 1u);
  EXPECT_EQ(core_.state(), PlayerCore::State::kPlaying);
  EXPECT_EQ(core_.TakeChanges(), sdk::kChangedPosition | sdk::kChangedTransport);

  core_.Stop();
  core_.TrackEnded(end.serial, false);
  EXPECT_EQ(announced_.size(), 1u) << "stopped: nothing to announce";
}

}  // namespace
}  // namespace host
