// The player's questions for a page go straight to the procedure below the
// plug-in's hook only while that hook is what the window runs; otherwise
// through the window, as every other message.
#include "sdk/player_questions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "platform/window.h"

namespace sdk {
namespace {

std::vector<std::string> g_calls;  // who saw each question, in order

LRESULT PlayerProc(HWND, UINT msg, WPARAM, LPARAM lparam) {
  g_calls.push_back("player");
  return msg == WM_USER && lparam == IPC_GETLISTLENGTH ? 7 : 0;
}
LRESULT HookProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  g_calls.push_back("hook");
  return PlayerProc(hwnd, msg, wparam, lparam);
}
LRESULT OtherProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  g_calls.push_back("other");
  return HookProc(hwnd, msg, wparam, lparam);
}

TEST(PlayerQuestionsTest, PastTheHookOnlyWhileItIsOverTheWindow) {
  platform::MessageLoop loop;
  const HWND player = platform::CreateWindow(&PlayerProc, nullptr);
  ASSERT_NE(player, nullptr);
  struct Case {
    const char* what;
    WNDPROC over;  // what the window runs
    WNDPROC hook;  // what the plug-in says it installed
    bool direct;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"the hook over the player", &HookProc, &HookProc, true, {"player"}},
      {"another hook over ours", &OtherProc, &HookProc, false, {"other", "hook", "player"}},
      {"no hook installed", &PlayerProc, nullptr, false, {"player"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SetWindowProc(player, c.over);
    const PlayerQuestions questions(player, c.hook, &PlayerProc);
    g_calls.clear();
    EXPECT_EQ(questions.Op(IPC_GETLISTLENGTH), 7);
    EXPECT_EQ(questions.direct(), c.direct);
    EXPECT_EQ(g_calls, c.calls);
  }
  platform::DestroyWindow(player);
}

}  // namespace
}  // namespace sdk
