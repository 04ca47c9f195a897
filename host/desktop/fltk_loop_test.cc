// One loop: with the bridge in place, the platform loop's work is done
// wherever FLTK waits, in the platform's own runs and in loops that only call
// Fl::wait (as menus, file choosers and message boxes do). No display needed:
// FLTK waits on descriptors and timeouts without one.
#include "host/desktop/fltk_loop.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "host/desktop/fltk.h"

namespace host::desktop {
namespace {

using SteadyClock = std::chrono::steady_clock;

void SetFlag(void* flag) { *static_cast<bool*>(flag) = true; }

// What a menu or a box does: FLTK's wait, over and over, until done() or a
// few seconds pass. Returns done().
bool ToolkitLoopUntil(const std::function<bool()>& done) {
  const auto deadline = SteadyClock::now() + std::chrono::seconds(3);
  while (!done() && SteadyClock::now() < deadline) Fl::wait(0.5);
  return done();
}

TEST(FltkLoopTest, AToolkitOnlyLoopServesPostsTimersAndDescriptors) {
  platform::MessageLoop loop;
  FltkLoop bridge(loop);

  std::atomic<bool> posted{false};
  std::thread([&] { loop.PostTask([&] { posted = true; }); }).join();
  EXPECT_TRUE(ToolkitLoopUntil([&] { return posted.load(); })) << "a post from another thread";

  const auto start = SteadyClock::now();
  bool fired = false;
  loop.AddTimer(100, [&] { fired = true; });
  EXPECT_TRUE(ToolkitLoopUntil([&] { return fired; })) << "a timer, with nothing readable";
  EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(95));

  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  bool read_it = false;
  ASSERT_TRUE(loop.WatchFd(fds[0], EPOLLIN, [&](std::uint32_t) {
    char c;
    read_it = read(fds[0], &c, 1) == 1;
  }));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(ToolkitLoopUntil([&] { return read_it; })) << "a watched descriptor (a socket, say)";
  loop.UnwatchFd(fds[0]);
  close(fds[0]);
  close(fds[1]);
  EXPECT_GE(bridge.pumped(), 3u);
}

TEST(FltkLoopTest, ThePlatformsOwnRunsWaitInFltkAndNestInsideIt) {
  platform::MessageLoop loop;
  FltkLoop bridge(loop);

  // FLTK's timeouts fire during the platform's run: its wait is FLTK's.
  bool toolkit_fired = false;
  Fl::add_timeout(0.05, &SetFlag, &toolkit_fired);
  bool platform_fired = false;
  loop.AddTimer(300, [&] { platform_fired = true; });
  const auto start = SteadyClock::now();
  loop.RunUntil([&] { return platform_fired; });
  EXPECT_TRUE(toolkit_fired);
  EXPECT_LT(SteadyClock::now() - start, std::chrono::milliseconds(1500))
      << "the platform's timer was on time";

  bool give_up = false;
  const auto guard = loop.AddTimer(3000, [&] { give_up = true; });

  // A platform task that opens a "box" (an FLTK-only loop) while another
  // thread posts: the post is served inside the box, and a platform run
  // nested in it (a dialog) still waits through FLTK and returns.
  std::atomic<bool> served_in_box{false};
  bool nested_done = false;
  loop.PostTask([&] {
    std::thread([&] { loop.PostTask([&] { served_in_box = true; }); }).detach();
    ToolkitLoopUntil([&] { return served_in_box.load(); });
    loop.AddTimer(20, [&] { nested_done = true; });
    loop.RunUntil([&] { return nested_done || give_up; });
  });
  loop.RunUntil([&] { return nested_done || give_up; });
  EXPECT_TRUE(served_in_box);
  EXPECT_TRUE(nested_done);
  loop.CancelTimer(guard);
}

TEST(FltkLoopTest, AStoppedBridgeNoLongerServesTheLoopFromFltk) {
  platform::MessageLoop loop;
  FltkLoop bridge(loop);
  bridge.Stop();
  bool ran = false;
  loop.PostTask([&] { ran = true; });
  loop.AddTimer(0, [&] { ran = true; });
  for (int i = 0; i < 5; ++i) Fl::wait(0.02);
  EXPECT_FALSE(ran) << "a quitting loop is left alone by FLTK's own loops";
  EXPECT_EQ(bridge.pumped(), 0u);
  loop.RunOnce(0);
  EXPECT_TRUE(ran) << "the platform's own run still dispatches";
}

TEST(FltkLoopTest, RemovingTheBridgeGivesTheWaitBackToEpoll) {
  platform::MessageLoop loop;
  { FltkLoop bridge(loop); }
  bool toolkit_fired = false;
  Fl::add_timeout(0.01, &SetFlag, &toolkit_fired);
  bool done = false;
  loop.AddTimer(100, [&] { done = true; });
  loop.RunUntil([&] { return done; });
  EXPECT_FALSE(toolkit_fired) << "the platform loop no longer waits in FLTK";
  Fl::remove_timeout(&SetFlag, &toolkit_fired);
}

}  // namespace
}  // namespace host::desktop
