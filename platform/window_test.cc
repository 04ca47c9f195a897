#include "platform/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_loop.h"

namespace platform {
namespace {

struct Received {
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

// A procedure that records every message into the vector in its user data.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* log = static_cast<std::vector<Received>*>(GetWindowUserData(hwnd));
  if (log != nullptr) log->push_back({msg, wparam, lparam});
  return 0;
}

// n! by sending n-1 to the same window from inside its own procedure.
LRESULT FactorialProc(HWND hwnd, UINT, WPARAM n, LPARAM) {
  if (n <= 1) return 1;
  return static_cast<LRESULT>(n) * SendMessage(hwnd, 0, n - 1, 0);
}

TEST(WindowTest, ProcedureSendsToItsOwnWindow) {
  MessageLoop loop;
  HWND hwnd = CreateWindow(FactorialProc);
  EXPECT_EQ(SendMessage(hwnd, 0, 10, 0), 3628800);
  DestroyWindow(hwnd);
}

// A base procedure and two replacements over it, each passing on to the
// procedure it replaced, the way a plug-in hooks the player's main window.
std::string trace;
WNDPROC before_first = nullptr;
WNDPROC before_second = nullptr;
constexpr UINT kPassed = 1;
constexpr UINT kTakenByFirst = 2;
constexpr UINT kTakenBySecond = 3;

LRESULT BaseProc(HWND, UINT, WPARAM, LPARAM) {
  trace += "base;";
  return 100;
}

LRESULT FirstHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  trace += "first;";
  if (msg == kTakenByFirst) return 1;
  return CallWindowProc(before_first, hwnd, msg, wparam, lparam) + 1;
}

LRESULT SecondHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  trace += "second;";
  if (msg == kTakenBySecond) return 2;
  return CallWindowProc(before_second, hwnd, msg, wparam, lparam) + 10;
}

TEST(WindowTest, ReplacedProceduresChainToThePreviousOnes) {
  MessageLoop loop;
  HWND hwnd = CreateWindow(BaseProc);
  before_first = SetWindowProc(hwnd, FirstHook);
  before_second = SetWindowProc(hwnd, SecondHook);
  EXPECT_EQ(before_first, &BaseProc);
  EXPECT_EQ(before_second, &FirstHook);
  EXPECT_EQ(GetWindowProc(hwnd), &SecondHook);

  struct Case {
    UINT msg;
    const char* trace;
    LRESULT result;
  };
  const Case cases[] = {
      {kPassed, "second;first;base;", 111},
      {kTakenByFirst, "second;first;", 11},
      {kTakenBySecond, "second;", 2},
  };
  for (const Case& c : cases) {
    trace.clear();
    EXPECT_EQ(SendMessage(hwnd, c.msg, 0, 0), c.result) << c.msg;
    EXPECT_EQ(trace, c.trace) << c.msg;
  }

  // Removing the outer hook puts the inner one back in front.
  EXPECT_EQ(SetWindowProc(hwnd, before_second), &SecondHook);
  trace.clear();
  EXPECT_EQ(SendMessage(hwnd, kPassed, 0, 0), 101);
  EXPECT_EQ(trace, "first;base;");
  DestroyWindow(hwnd);
}

// Destroys its own window on the first message, then checks what its own
// handle does afterwards.
struct SelfDestroyState {
  int calls = 0;
  bool alive_after = true;
  void* data_after = nullptr;
  LRESULT send_after = -1;
  bool post_after = true;
};
SelfDestroyState* self_destroy = nullptr;

LRESULT SelfDestroyProc(HWND hwnd, UINT, WPARAM, LPARAM) {
  ++self_destroy->calls;
  DestroyWindow(hwnd);
  self_destroy->alive_after = IsWindow(hwnd);
  self_destroy->data_after = GetWindowUserData(hwnd);
  self_destroy->send_after = SendMessage(hwnd, 0, 0, 0);
  self_destroy->post_after = PostMessage(hwnd, 0, 0, 0);
  return 7;
}

TEST(WindowTest, DestroyInsideOwnProcedureDropsLaterAndQueuedMessages) {
  MessageLoop loop;
  SelfDestroyState state;
  self_destroy = &state;
  int data = 0;
  HWND hwnd = CreateWindow(SelfDestroyProc, &data);
  ASSERT_TRUE(PostMessage(hwnd, 1, 0, 0));
  ASSERT_TRUE(PostMessage(hwnd, 2, 0, 0));
  ASSERT_TRUE(PostMessage(hwnd, 3, 0, 0));
  loop.RunOnce(0);
  loop.RunOnce(0);
  EXPECT_EQ(state.calls, 1);  // the two posts behind the first were dropped
  EXPECT_FALSE(state.alive_after);
  EXPECT_EQ(state.data_after, nullptr);
  EXPECT_EQ(state.send_after, 0);
  EXPECT_FALSE(state.post_after);
  self_destroy = nullptr;
}

TEST(WindowTest, PostsToADestroyedWindowNeverReachAnother) {
  MessageLoop loop;
  std::vector<Received> old_log, new_log;
  HWND old_window = CreateWindow(RecordingProc, &old_log);
  ASSERT_TRUE(PostMessage(old_window, 5, 0, 0));
  DestroyWindow(old_window);
  EXPECT_FALSE(PostMessage(old_window, 6, 0, 0));
  HWND new_window = CreateWindow(RecordingProc, &new_log);
  EXPECT_NE(new_window, old_window);  // handles are not reused
  loop.RunOnce(0);
  EXPECT_TRUE(old_log.empty());
  EXPECT_TRUE(new_log.empty());
  DestroyWindow(new_window);
  DestroyWindow(new_window);  // twice: ignored
}

LRESULT ReplacementProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return RecordingProc(hwnd, msg + 1000, wparam, lparam);
}

TEST(WindowTest, PostsArriveInOrderAtTheProcedureOfDispatchTime) {
  MessageLoop loop;
  std::vector<Received> log;
  HWND hwnd = CreateWindow(RecordingProc, &log);
  for (UINT i = 1; i <= 5; ++i) ASSERT_TRUE(PostMessage(hwnd, i, i * 10, -static_cast<LPARAM>(i)));
  SetWindowProc(hwnd, ReplacementProc);
  EXPECT_TRUE(log.empty());  // nothing runs before the loop does
  loop.RunOnce(0);
  ASSERT_EQ(log.size(), 5u);
  for (UINT i = 1; i <= 5; ++i) {
    EXPECT_EQ(log[i - 1].msg, 1000 + i);
    EXPECT_EQ(log[i - 1].wparam, i * 10);
    EXPECT_EQ(log[i - 1].lparam, -static_cast<LPARAM>(i));
  }
  DestroyWindow(hwnd);
}

TEST(WindowTest, DeadHandlesAndNullProceduresAnswerZero) {
  MessageLoop loop;
  HWND hwnd = CreateWindow(nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(SendMessage(hwnd, 1, 2, 3), 0);
  EXPECT_EQ(CallWindowProc(nullptr, hwnd, 1, 2, 3), 0);
  int data = 0;
  SetWindowUserData(hwnd, &data);
  EXPECT_EQ(GetWindowUserData(hwnd), &data);
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_EQ(SetWindowProc(hwnd, BaseProc), nullptr);
  EXPECT_EQ(GetWindowProc(hwnd), nullptr);
  SetWindowUserData(hwnd, &data);
  EXPECT_EQ(GetWindowUserData(hwnd), nullptr);
}

// A handle is turned into its window by arithmetic: values that were never
// handed out, or not yet, must name nothing rather than some memory.
TEST(WindowTest, ValuesThatWereNeverHandedOutNameNoWindow) {
  MessageLoop loop;
  HWND hwnd = CreateWindow(BaseProc);
  const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(hwnd);
  const std::uintptr_t not_handles[] = {
      0,           1,
      0x100,       value + 1,
      value + 8,   value + 16 * 1000000,
      UINTPTR_MAX, UINTPTR_MAX & ~std::uintptr_t{15},
  };
  for (std::uintptr_t v : not_handles) {
    HWND h = reinterpret_cast<HWND>(v);
    EXPECT_FALSE(IsWindow(h)) << v;
    EXPECT_EQ(SendMessage(h, kPassed, 0, 0), 0) << v;
    EXPECT_FALSE(PostMessage(h, kPassed, 0, 0)) << v;
    EXPECT_EQ(GetWindowProc(h), nullptr) << v;
    EXPECT_EQ(SetWindowProc(h, FirstHook), nullptr) << v;
    SetWindowUserData(h, &loop);
    EXPECT_EQ(GetWindowUserData(h), nullptr) << v;
  }
  EXPECT_EQ(GetWindowProc(hwnd), &BaseProc);  // untouched by all of that
  EXPECT_EQ(GetWindowUserData(hwnd), nullptr);
  EXPECT_EQ(loop.RunOnce(0), 0);
  DestroyWindow(hwnd);
}

LRESULT AnswersOne(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT AnswersTwo(HWND, UINT, WPARAM, LPARAM) { return 2; }

// Senders on other threads see the owner's changes in order: the old
// procedure, then the new one, then a dead window; never one after another.
TEST(WindowTest, SendersOnOtherThreadsSeeReplacementAndDestructionInOrder) {
  constexpr int kSenders = 3;
  HWND hwnd = CreateWindow(AnswersOne);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::atomic<int> saw[3] = {0, 0, 0};  // senders that have seen 0, 1, 2
  std::atomic<int> out_of_order{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.emplace_back([&] {
      LRESULT last = 1;
      bool seen[3] = {false, false, false};
      while (std::chrono::steady_clock::now() < deadline) {
        LRESULT answer = SendMessage(hwnd, 0, 0, 0);
        // 1 then 2 then 0: going back is a fault.
        if ((last == 2 && answer == 1) || (last == 0 && answer != 0)) ++out_of_order;
        last = answer;
        if (answer >= 0 && answer <= 2 && !seen[answer]) {
          seen[answer] = true;
          ++saw[answer];
        }
        if (answer == 0) break;
      }
    });
  }
  auto wait_for = [&](std::atomic<int>& count) {
    while (count.load() < kSenders && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    return count.load() == kSenders;
  };
  EXPECT_TRUE(wait_for(saw[1]));
  EXPECT_EQ(SetWindowProc(hwnd, AnswersTwo), &AnswersOne);
  EXPECT_TRUE(wait_for(saw[2]));
  DestroyWindow(hwnd);
  for (std::thread& t : senders) t.join();
  EXPECT_EQ(saw[0].load(), kSenders);
  EXPECT_EQ(out_of_order.load(), 0);
}

// A window belongs to the loop of the thread that created it: posts from
// elsewhere run there, and fail once that loop is gone.
constexpr UINT kQuitOwner = 99;
std::atomic<int> owner_calls{0};
std::thread::id owner_thread_seen;

LRESULT OwnerThreadProc(HWND, UINT msg, WPARAM, LPARAM) {
  owner_thread_seen = std::this_thread::get_id();
  ++owner_calls;
  if (msg == kQuitOwner) MessageLoop::Current()->Quit();
  return 0;
}

TEST(WindowTest, PostsFromAnotherThreadRunOnTheOwnersLoop) {
  owner_calls = 0;
  std::atomic<HWND> hwnd{nullptr};
  std::atomic<bool> timed_out{false};
  std::thread::id owner_id;
  std::thread owner([&] {
    MessageLoop loop;
    hwnd = CreateWindow(OwnerThreadProc);
    loop.AddTimer(3000, [&] {
      timed_out = true;
      loop.Quit();
    });
    loop.Run();
  });
  owner_id = owner.get_id();
  while (hwnd.load() == nullptr) std::this_thread::yield();
  EXPECT_TRUE(PostMessage(hwnd, 1, 0, 0));
  EXPECT_TRUE(PostMessage(hwnd, kQuitOwner, 0, 0));
  owner.join();
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(owner_calls, 2);
  EXPECT_EQ(owner_thread_seen, owner_id);

  // Its loop is gone: the window still takes sends, on the sender's thread.
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessage(hwnd, 1, 0, 0));
  SendMessage(hwnd, 1, 0, 0);
  EXPECT_EQ(owner_calls, 3);
  EXPECT_EQ(owner_thread_seen, std::this_thread::get_id());
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace platform
