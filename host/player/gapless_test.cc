// Gapless playback in the player: the entry that comes next is asked ahead
// of the end through the main window, prepared in the output, and played on
// without a break when the track advance then chooses it; another choice
// starts as ever. A hook over the window stands for a plug-in's track
// advance: it answers what comes next and makes its choice at the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "sdk/player_operations.h"
#include "testing/logged_output.h"
#include "testing/player_messages.h"

namespace host {
namespace {

using host::testing::Button;
using host::testing::Elapsed;
using host::testing::Op;
using host::testing::Position;
using host::testing::RunPending;
using host::testing::Status;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr std::int64_t kSongMs = 3000;

std::string Song(int i) { return "/music/song" + std::to_string(i) + ".flac"; }

// What the hook does: answers what comes next (nothing: the player answers),
// and at the end of a track selects and plays an entry (nothing: the player
// advances by itself).
struct Advance {
  std::optional<LRESULT> answer;
  std::optional<int> choice;
  HWND window = nullptr;
  WNDPROC previous = nullptr;
};
Advance* g_advance = nullptr;

LRESULT AdvanceHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Advance& advance = *g_advance;
  if (msg == WM_USER && lparam == IPC_GET_NEXT_ENTRY && wparam == 0 && advance.answer) {
    return *advance.answer;
  }
  if (msg == WM_WA_MPEG_EOF && advance.choice) {
    platform::SendMessage(hwnd, WM_USER, static_cast<WPARAM>(*advance.choice), IPC_SETPLAYLISTPOS);
    platform::SendMessage(hwnd, WM_COMMAND, WINAMP_BUTTON2, 0);
    return 0;
  }
  return platform::CallWindowProc(advance.previous, hwnd, msg, wparam, lparam);
}

class GaplessTest : public ::testing::Test {
 protected:
  GaplessTest() : loop_(&clock_) {
    PlayerOptions options;
    options.output = std::make_unique<testing_support::LoggedOutput>(loop_, &log_);
    options.tag_reader = [](const std::string&) {
      TrackInfo info;
      info.length_ms = kSongMs;
      return info;
    };
    player_ = std::make_unique<Player>(loop_, std::move(options));
    for (int i = 0; i < 5; ++i) testing::AddFile(hwnd(), Song(i));
    g_advance = &advance_;
    advance_.previous = platform::SetWindowProc(hwnd(), &AdvanceHook);
  }
  ~GaplessTest() override {
    platform::SetWindowProc(hwnd(), advance_.previous);
    g_advance = nullptr;
  }

  HWND hwnd() const { return player_->main_window(); }
  void Advance(std::int64_t ms) {
    clock_.Advance(ms);
    RunPending(loop_);
  }
  // Plays entry index and forgets the log so far.
  void PlayAt(int index) {
    Op(hwnd(), IPC_SETPLAYLISTPOS, static_cast<WPARAM>(index));
    Button(hwnd(), WINAMP_BUTTON2);
    RunPending(loop_);
    log_.clear();
  }

  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::vector<std::string> log_;
  std::unique_ptr<Player> player_;
  host::Advance advance_;
};

struct EndCase {
  const char* name;
  std::optional<LRESULT> answer;  // the hook's answer to what comes next
  std::optional<int> choice;      // the hook's choice at the end
  std::vector<std::string> log;   // the output's calls after entry 1's preparation
  int position_after;
  int status_after;
};

TEST_F(GaplessTest, TheChoiceAtTheEndDecidesWhetherThePreparedEntryPlaysOn) {
  const EndCase cases[] = {
      {"the player's own next",
       std::nullopt,
       std::nullopt,
       {"started " + Song(2), "prepare " + Song(3)},
       2,
       1},
      {"the hook's choice, the same at the end",
       4,
       4,
       {"started " + Song(4), "prepare " + Song(4)},
       4,
       1},
      // The queue changed after the preparation: its new front wins, with a
      // new start.
      {"another choice at the end",
       4,
       0,
       {"started " + Song(4), "play " + Song(0), "prepare " + Song(4)},
       0,
       1},
      // Nothing prepared: the track ends as ever and the player starts the next.
      {"nothing would come next", -1, std::nullopt, {"play " + Song(2)}, 2, 1},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    advance_.answer = c.answer;
    advance_.choice = std::nullopt;
    PlayAt(1);  // and its preparation, made at once for a track this short
    advance_.choice = c.choice;
    // What is prepared is not yet heard: the time and the entry stay.
    Advance(kSongMs - 1);
    EXPECT_EQ(Position(hwnd()), 1);
    EXPECT_EQ(Elapsed(hwnd()), kSongMs - 1);
    Advance(1);
    EXPECT_EQ(Position(hwnd()), c.position_after);
    EXPECT_EQ(Status(hwnd()), c.status_after);
    EXPECT_EQ(Elapsed(hwnd()), 0);
    EXPECT_THAT(log_, ElementsAreArray(c.log));
    Advance(1000);
    EXPECT_EQ(Elapsed(hwnd()), 1000) << "the time counts from the new track's start";
  }
}

// Pause, seek, stop and next near the end: each drops the preparation in the
// output, and playing on asks again.
TEST_F(GaplessTest, TransportNearTheEndBehavesAsWithoutAPreparation) {
  PlayAt(0);
  Advance(kSongMs - 500);
  Button(hwnd(), WINAMP_BUTTON3);  // pause
  Advance(5000);
  EXPECT_THAT(log_, ElementsAre("cancel next", "pause"));
  EXPECT_EQ(Position(hwnd()), 0) << "paused near the end: nothing handed over";
  Button(hwnd(), WINAMP_BUTTON3);  // resume
  RunPending(loop_);
  EXPECT_THAT(log_, ElementsAre("cancel next", "pause", "resume", "prepare " + Song(1)));
  Advance(500);
  EXPECT_EQ(Position(hwnd()), 1);

  log_.clear();
  Advance(kSongMs - 100);
  Op(hwnd(), IPC_JUMPTOTIME, 500);  // seek back
  RunPending(loop_);
  Advance(kSongMs - 600);
  EXPECT_EQ(Position(hwnd()), 1) << "the seek moved the end further off";
  Advance(100);
  EXPECT_EQ(Position(hwnd()), 2);
  EXPECT_THAT(log_, ElementsAre("cancel next", "seek 500", "prepare " + Song(2),
                                "started " + Song(2), "prepare " + Song(3)));

  log_.clear();
  Advance(kSongMs - 100);
  Button(hwnd(), WINAMP_BUTTON5);  // next
  RunPending(loop_);
  EXPECT_THAT(log_, ElementsAre("cancel next", "play " + Song(3), "prepare " + Song(4)));
  EXPECT_EQ(Elapsed(hwnd()), 0);

  log_.clear();
  Advance(kSongMs - 100);
  Button(hwnd(), WINAMP_BUTTON4);  // stop
  Advance(5000);
  EXPECT_THAT(log_, ElementsAre("cancel next", "stop"));
  EXPECT_EQ(Status(hwnd()), 0);
  EXPECT_EQ(Position(hwnd()), 3);
}

// Deleting the prepared entry: the preparation is made again for the entry
// that now comes next.
TEST_F(GaplessTest, ADeleteMakesThePreparationAgain) {
  PlayAt(1);
  const HWND editor = reinterpret_cast<HWND>(Op(hwnd(), IPC_GETWND, IPC_GETWND_PE));
  platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, 2);
  RunPending(loop_);
  EXPECT_THAT(log_, ElementsAre("cancel next", "prepare " + Song(3)));
  Advance(kSongMs);
  EXPECT_EQ(testing::FileAt(hwnd(), Position(hwnd())), Song(3));
}

}  // namespace
}  // namespace host
