// The player's questions for a page go straight to the procedure below the
// plug-in's hook only while that hook is what the window runs; otherwise
// through the window, as every other message.
#include "sdk/player_questions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "platform/window.h"
#include "testing/fake_player.h"

namespace sdk {
namespace {

std::vector<std::string> g_calls;  // the hooks that saw each question, in order
WNDPROC g_player = nullptr;        // the fake player's own procedure

LRESULT HookProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  g_calls.push_back("hook");
  return platform::CallWindowProc(g_player, hwnd, msg, wparam, lparam);
}
LRESULT OtherProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  g_calls.push_back("other");
  return HookProc(hwnd, msg, wparam, lparam);
}

TEST(PlayerQuestionsTest, PastTheHookOnlyWhileItIsOverTheWindow) {
  platform::MessageLoop loop;
  testing_support::FakePlayer player;
  player.SetFiles(std::vector<std::string>(7, "song"));
  g_player = platform::GetWindowProc(player.main());
  struct Case {
    const char* what;
    WNDPROC over;  // what the window runs
    WNDPROC hook;  // what the plug-in says it installed
    bool direct;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"the hook over the player", &HookProc, &HookProc, true, {}},
      {"another hook over ours", &OtherProc, &HookProc, false, {"other", "hook"}},
      {"no hook installed", g_player, nullptr, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SetWindowProc(player.main(), c.over);
    const PlayerQuestions questions(player.main(), c.hook, g_player);
    g_calls.clear();
    player.calls.clear();
    EXPECT_EQ(questions.Op(IPC_GETLISTLENGTH), 7);
    EXPECT_STREQ(questions.FileName(6), "song");
    EXPECT_EQ(questions.direct(), c.direct);
    std::vector<std::string> both = c.calls;
    both.insert(both.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(g_calls, both) << "each of the two questions";
    EXPECT_EQ(player.calls.size(), 2u) << "the player answered both";
  }
  platform::SetWindowProc(player.main(), g_player);
}

}  // namespace
}  // namespace sdk
