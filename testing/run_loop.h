// Test support: running a message loop until something is so, bounded in
// real time, for tests whose work is answered by the loop (output, library,
// D-Bus pump). Header only.
#pragma once

#include <chrono>
#include <functional>

#include "platform/message_loop.h"

namespace testing_support {

// Runs loop until done() or limit of real time has passed; whether done()
// came. Each round waits at most step_ms for something to do.
inline bool RunLoopUntil(platform::MessageLoop& loop, const std::function<bool()>& done,
                         std::chrono::milliseconds limit, int step_ms = 10) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.RunOnce(step_ms);
  }
  return true;
}

// Runs loop for time of real time.
inline void RunLoopFor(platform::MessageLoop& loop, std::chrono::milliseconds time,
                       int step_ms = 10) {
  const auto until = std::chrono::steady_clock::now() + time;
  RunLoopUntil(
      loop, [until] { return std::chrono::steady_clock::now() >= until; }, time * 2, step_ms);
}

}  // namespace testing_support
