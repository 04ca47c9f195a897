/*
 * Checks that a message box goes to the installed handler, or to standard error when none is set.
 * The installed handler is one process-wide slot, so the fixture empties it after each test.
 * Single-threaded cases pin down the output, the arguments and return value, and re-entrant use;
 * the last one swaps handlers while other threads show boxes.
 */
#include "platform/message_box.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Puts back whatever handler was there before the test.
class MessageBoxTest : public ::testing::Test {
 protected:
  // Handlers in these tests capture locals by reference, so one left installed would dangle when a
  // later test shows a box.
  void TearDown() override { SetMessageBoxHandler(MessageBoxHandler()); }
};

TEST_F(MessageBoxTest, HeadlessWritesCaptionAndTextToStandardError) {
  testing::internal::CaptureStderr();
  const int first = MessageBox(nullptr, "Could not bind the port", "ERROR", MB_OK | MB_ICONERROR);
  // Null text and caption are written as empty strings, which leaves just the separator and
  // newline, ": \n".
  const int second = MessageBox(nullptr, nullptr, nullptr, MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Could not bind the port\n: \n");
  EXPECT_EQ(first, IDOK);
  EXPECT_EQ(second, IDOK);
}

TEST_F(MessageBoxTest, InstalledHandlerGetsTheCallAndChoosesTheResult) {
  struct Call {
    HWND owner;
    std::string text, caption;
    unsigned type;
  };
  std::vector<Call> calls;
  HWND owner = reinterpret_cast<HWND>(0x1234);
  const MessageBoxHandler previous =
      SetMessageBoxHandler([&](HWND o, const char* text, const char* caption, unsigned type) {
        // Call stores std::string copies, so the checks below do not depend on the caller's
        // pointers outliving the call.
        calls.push_back({o, text, caption, type});
        return 7;
      });
  EXPECT_FALSE(previous);  // the headless default is the empty handler

  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(owner, "text", "10048", MB_ICONERROR), 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].owner, owner);
  EXPECT_EQ(calls[0].text, "text");
  EXPECT_EQ(calls[0].caption, "10048");
  EXPECT_EQ(calls[0].type, MB_ICONERROR);

  // Putting the default back returns the capture handler and ends capturing.
  EXPECT_TRUE(SetMessageBoxHandler(MessageBoxHandler()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(owner, "again", "ERROR", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: again\n");
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MessageBoxTest, HandlerMayShowABoxAndSwapHandlersItself) {
  // A real box dispatches messages while open; one of them may show another
  // box or change the handler. Neither may deadlock.
  int inner_calls = 0;
  SetMessageBoxHandler([&](HWND, const char*, const char*, unsigned) {
    // This replaces the handler that is still running. MessageBox invokes its own copy, so the
    // outer closure stays alive until it returns.
    SetMessageBoxHandler([&](HWND, const char*, const char*, unsigned) {
      ++inner_calls;
      return 2;
    });
    // Reaches the handler just installed, which returns 2; adding 10 gives the outer box 12,
    // proving both results were passed back.
    return MessageBox(nullptr, "inner", "nested", MB_OK) + 10;
  });
  EXPECT_EQ(MessageBox(nullptr, "outer", "ERROR", MB_OK), 12);
  EXPECT_EQ(inner_calls, 1);
}

TEST_F(MessageBoxTest, CallsFromManyThreadsWhileHandlersAreSwapped) {
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 2000;
  auto returns = [](int value) {
    return MessageBoxHandler([value](HWND, const char*, const char*, unsigned) { return value; });
  };
  SetMessageBoxHandler(returns(100));
  std::atomic<bool> stop{false};
  std::atomic<int> unexpected{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < kCallsEach; ++i) {
        const int r = MessageBox(nullptr, "t", "c", MB_OK);
        // Each call must see one whole handler, old or new, so only 100 or 200 may come back.
        if (r != 100 && r != 200) ++unexpected;
      }
    });
  }
  std::thread swapper([&] {
    for (int i = 0; !stop; ++i) SetMessageBoxHandler(returns(i % 2 == 0 ? 200 : 100));
  });
  // The callers end by themselves after 2000 calls each, but the swapper loops until stop is set,
  // so it has to be joined last.
  for (auto& t : callers) t.join();
  stop = true;
  swapper.join();
  EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
}  // namespace platform
