// The watch over the player's windows: it sees what changes the player,
// whoever sends it, lets questions pass quietly, and comes off cleanly.
#include "host/desktop/player_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/player/player.h"
#include "host/player/player_test_support.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace host::desktop {
namespace {

using namespace host::testing;

class PlayerWatchTest : public ::testing::Test {
 protected:
  PlayerWatchTest() : loop_(&clock_) {
    PlayerOptions options;
    options.tag_reader = [](const std::string&) { return TrackInfo{}; };
    player_ = std::make_unique<Player>(loop_, std::move(options));
    AddFile(hwnd(), "/music/a.flac");
    AddFile(hwnd(), "/music/b.flac");
  }
  HWND hwnd() const { return player_->main_window(); }

  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::unique_ptr<Player> player_;
  int changes_ = 0;
};

TEST_F(PlayerWatchTest, ChangesAreSeenAfterThePlayerHandledThemAndQuestionsPass) {
  long position_seen = -1;
  PlayerWatch watch(hwnd(), [&] {
    ++changes_;
    position_seen = Position(hwnd());
  });
  Button(hwnd(), WINAMP_BUTTON5);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(position_seen, 1) << "called once the player had moved";

  const struct {
    const char* what;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
    bool changes;
  } cases[] = {
      {"set position", WM_USER, 0, IPC_SETPLAYLISTPOS, true},
      {"set volume", WM_USER, 100, IPC_SETVOLUME, true},
      {"volume question", WM_USER, static_cast<WPARAM>(static_cast<LPARAM>(IPC_SETVOLUME_QUERY)), IPC_SETVOLUME,
       false},
      {"32-bit volume question", WM_USER, static_cast<std::uint32_t>(IPC_SETVOLUME_QUERY), IPC_SETVOLUME, false},
      {"jump to time", WM_USER, 0, IPC_JUMPTOTIME, true},
      {"clear", WM_USER, 0, IPC_DELETE, true},
      {"end of track", WM_WA_MPEG_EOF, 0, 0, true},
      {"tags read on a worker", Player::kTagsReadMessage, 0, 0, true},
      {"entries found in the background", Player::kEntriesFoundMessage, 0, 0, true},
      {"status", WM_USER, 0, IPC_ISPLAYING, false},
      {"length", WM_USER, 0, IPC_GETLISTLENGTH, false},
      {"file name", WM_USER, 0, IPC_GETPLAYLISTFILE, false},
      {"elapsed", WM_USER, 0, IPC_GETOUTPUTTIME, false},
      {"shuffle", WM_USER, 0, IPC_GET_SHUFFLE, false},
      {"unknown", 0x7777, 0, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlayerWatch::ChangesPlayer(c.msg, c.wparam, c.lparam), c.changes) << c.what;
    const int before = changes_;
    platform::SendMessage(hwnd(), c.msg, c.wparam, c.lparam);
    EXPECT_EQ(changes_ - before, c.changes ? 1 : 0) << c.what;
  }

  AddFile(hwnd(), "/music/c.flac");
  const int before = changes_;
  // The web delete goes to the playlist editor, not to the main window.
  const auto editor = reinterpret_cast<HWND>(Op(hwnd(), IPC_GETWND, IPC_GETWND_PE));
  platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, 0);
  EXPECT_EQ(changes_, before + 1);
  EXPECT_EQ(Length(hwnd()), 0) << "the editor deleted the entry";
}

LRESULT Passing(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WNDPROC below_hook = nullptr;
int hook_saw = 0;
LRESULT Passing(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  ++hook_saw;
  return platform::CallWindowProc(below_hook, hwnd, msg, wparam, lparam);
}

TEST_F(PlayerWatchTest, AHookAboveTheWatchKeepsWorkingAfterTheWatchIsGone) {
  const WNDPROC player_procedure = platform::GetWindowProc(hwnd());
  {
    PlayerWatch watch(hwnd(), [&] { ++changes_; });
    below_hook = platform::SetWindowProc(hwnd(), &Passing);  // a plug-in's hook
    Button(hwnd(), WINAMP_BUTTON2);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(Status(hwnd()), 1);
  }
  // The watch could not come off from under the hook: it stays as a pass-through.
  hook_saw = 0;
  Button(hwnd(), WINAMP_BUTTON4);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(Status(hwnd()), 0) << "the message still reached the player";
  EXPECT_GT(hook_saw, 0);
  platform::SetWindowProc(hwnd(), below_hook);  // the plug-in's quit

  // A new watch takes the one left in the chain over, and with nothing
  // above it any more it puts the player's own procedure back.
  {
    PlayerWatch watch(hwnd(), [&] { ++changes_; });
    Button(hwnd(), WINAMP_BUTTON2);
    EXPECT_EQ(changes_, 2);
  }
  EXPECT_EQ(platform::GetWindowProc(hwnd()), player_procedure);
  Button(hwnd(), WINAMP_BUTTON4);
  EXPECT_EQ(changes_, 2);
  EXPECT_EQ(Status(hwnd()), 0);
}

}  // namespace
}  // namespace host::desktop
