// The watch over the player's main window: it hears the player's change
// notice, once a round with its mask, below a plug-in's hook that hears the
// same, and comes off cleanly.
#include "sdk/change_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "sdk/change_notice.h"
#include "sdk/player_client.h"
#include "testing/player_messages.h"

namespace sdk {
namespace {

using namespace host::testing;
using host::Player;
using host::PlayerOptions;
using host::TrackInfo;

LRESULT Passing(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WNDPROC below_hook = nullptr;
std::vector<WPARAM> hook_notices;
int hook_saw = 0;
LRESULT Passing(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  ++hook_saw;
  if (msg == WM_PLAYER_CHANGED) hook_notices.push_back(wparam);
  return platform::CallWindowProc(below_hook, hwnd, msg, wparam, lparam);
}

class ChangeWatchTest : public ::testing::Test {
 protected:
  ChangeWatchTest() : loop_(&clock_) {
    PlayerOptions options;
    options.tag_reader = [](const std::string&) { return TrackInfo{}; };
    player_ = std::make_unique<Player>(loop_, std::move(options));
    AddFile(hwnd(), "/music/a.flac");
    AddFile(hwnd(), "/music/b.flac");
    RunPending(loop_);
    hook_notices.clear();
  }
  HWND hwnd() const { return player_->main_window(); }
  sdk::PlayerClient client() const { return sdk::PlayerClient(hwnd()); }

  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::unique_ptr<Player> player_;
  std::vector<WPARAM> changes_;
};

TEST_F(ChangeWatchTest, AWebChangeReachesTheHookAndTheWatchOnceARoundWithItsMask) {
  long position_seen = -1;
  ChangeWatch watch(hwnd(), [&](WPARAM changes) {
    changes_.push_back(changes);
    position_seen = Position(hwnd());
  });
  below_hook = platform::SetWindowProc(hwnd(), &Passing);  // the plug-in's hook, above

  // The web play command with a position: two messages through the main
  // window, in one round.
  client().PlayEntry(1);
  EXPECT_TRUE(changes_.empty()) << "announced when the loop comes round";
  RunPending(loop_);
  const std::vector<WPARAM> expected = {sdk::kChangedPosition | sdk::kChangedTransport};
  EXPECT_EQ(hook_notices, expected);
  EXPECT_EQ(changes_, expected);
  EXPECT_EQ(position_seen, 1);

  // Questions, as a page asks them, bring nothing.
  client().State();
  client().Entry(0);
  RunPending(loop_);
  EXPECT_EQ(changes_.size(), 1u);

  // The web delete goes to the playlist editor, not to the main window; the
  // player's notice comes through the main window all the same.
  client().Delete(0);
  RunPending(loop_);
  EXPECT_EQ(changes_.back(), sdk::kChangedPlaylist | sdk::kChangedPosition);
  EXPECT_EQ(hook_notices, changes_);
  platform::SetWindowProc(hwnd(), below_hook);
}

TEST_F(ChangeWatchTest, AHookAboveTheWatchKeepsWorkingAfterTheWatchIsGone) {
  const WNDPROC player_procedure = platform::GetWindowProc(hwnd());
  {
    ChangeWatch watch(hwnd(), [&](WPARAM changes) { changes_.push_back(changes); });
    below_hook = platform::SetWindowProc(hwnd(), &Passing);  // a plug-in's hook
    host::testing::Button(hwnd(), WINAMP_BUTTON2);
    RunPending(loop_);
    EXPECT_EQ(changes_.size(), 1u);
    EXPECT_EQ(Status(hwnd()), 1);
  }
  // The watch could not come off from under the hook: it stays as a pass-through.
  hook_saw = 0;
  host::testing::Button(hwnd(), WINAMP_BUTTON4);
  RunPending(loop_);
  EXPECT_EQ(changes_.size(), 1u);
  EXPECT_EQ(Status(hwnd()), 0) << "the message still reached the player";
  EXPECT_GT(hook_saw, 0);
  platform::SetWindowProc(hwnd(), below_hook);  // the plug-in's quit

  // A new watch takes the one left in the chain over, and with nothing
  // above it any more it puts the player's own procedure back.
  {
    ChangeWatch watch(hwnd(), [&](WPARAM changes) { changes_.push_back(changes); });
    host::testing::Button(hwnd(), WINAMP_BUTTON2);
    RunPending(loop_);
    EXPECT_EQ(changes_.size(), 2u);
  }
  EXPECT_EQ(platform::GetWindowProc(hwnd()), player_procedure);
  host::testing::Button(hwnd(), WINAMP_BUTTON4);
  RunPending(loop_);
  EXPECT_EQ(changes_.size(), 2u);
  EXPECT_EQ(Status(hwnd()), 0);
}

}  // namespace
}  // namespace sdk
