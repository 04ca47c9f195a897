#include "platform/message_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A non-blocking pipe, closed at the end of the test.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    close(read_end);
    close(write_end);
  }
  void Put() { EXPECT_EQ(write(write_end, "x", 1), 1); }
  bool Take() {
    char c;
    return read(read_end, &c, 1) == 1;
  }
};

// Runs until done() or until a few seconds of real time have passed, so a
// missing dispatch fails the test instead of hanging it. Returns done().
bool RunBounded(MessageLoop& loop, const std::function<bool()>& done) {
  bool timed_out = false;
  MessageLoop::TimerId guard = loop.AddTimer(3000, [&] { timed_out = true; });
  loop.RunUntil([&] { return timed_out || done(); });
  loop.CancelTimer(guard);
  return done();
}

TEST(MessageLoopTest, TasksRunInPostOrderAndLaterPostsWaitForTheNextRound) {
  ManualClock clock;
  MessageLoop loop(&clock);
  std::string order;
  loop.PostTask([&] {
    order += "a";
    loop.PostTask([&] { order += "c"; });
  });
  loop.PostTask([&] { order += "b"; });
  EXPECT_EQ(loop.RunOnce(0), 2);
  EXPECT_EQ(order, "ab");
  EXPECT_EQ(loop.RunOnce(0), 1);
  EXPECT_EQ(order, "abc");
  EXPECT_EQ(loop.RunOnce(0), 0);
}

TEST(MessageLoopTest, TimersFireInDueOrderAndCancelledOnesNever) {
  ManualClock clock(1000);
  MessageLoop loop(&clock);
  std::string fired;
  struct Case {
    std::int64_t delay;
    char name;
  };
  const Case cases[] = {{30, 'd'}, {10, 'a'}, {20, 'b'}, {20, 'c'}, {25, 'x'}, {-5, 'z'}};
  std::vector<MessageLoop::TimerId> ids;
  for (const Case& c : cases)
    ids.push_back(loop.AddTimer(c.delay, [&fired, c] { fired += c.name; }));
  loop.CancelTimer(ids[4]);  // 'x'
  loop.CancelTimer(ids[4]);  // twice: ignored
  loop.CancelTimer(0);       // never an id

  struct Step {
    std::int64_t advance;
    const char* fired;
  };
  const Step steps[] = {{0, "z"}, {9, "z"}, {1, "za"}, {15, "zabc"}, {100, "zabcd"}};
  for (const Step& step : steps) {
    clock.Advance(step.advance);
    loop.RunOnce(0);
    EXPECT_EQ(fired, step.fired) << "at " << clock.NowMs();
  }
}

TEST(MessageLoopTest, MsUntilNextTimerNamesTheEarliestDueTimer) {
  ManualClock clock;
  MessageLoop loop(&clock);
  EXPECT_EQ(loop.MsUntilNextTimer(), -1);
  const MessageLoop::TimerId late = loop.AddTimer(500, [] {});
  const MessageLoop::TimerId early = loop.AddTimer(200, [] {});
  EXPECT_EQ(loop.MsUntilNextTimer(), 200);
  clock.Advance(150);
  EXPECT_EQ(loop.MsUntilNextTimer(), 50);
  clock.Advance(100);
  EXPECT_EQ(loop.MsUntilNextTimer(), 0) << "overdue counts as due now";
  loop.CancelTimer(early);
  EXPECT_EQ(loop.MsUntilNextTimer(), 250);
  loop.CancelTimer(late);
  EXPECT_EQ(loop.MsUntilNextTimer(), -1);
}

TEST(MessageLoopTest, TimerCallbacksCancelAndAddTimers) {
  ManualClock clock;
  MessageLoop loop(&clock);
  std::string fired;
  MessageLoop::TimerId second = 0;
  loop.AddTimer(10, [&] {
    fired += "1";
    loop.CancelTimer(second);  // also due in this round: must not run
    loop.AddTimer(0, [&] { fired += "n"; });
  });
  second = loop.AddTimer(10, [&] { fired += "2"; });
  loop.AddTimer(10, [&] { fired += "3"; });
  clock.Advance(10);
  EXPECT_EQ(loop.RunOnce(0), 2);
  EXPECT_EQ(fired, "13");  // the new timer is due, but waits for the next round
  EXPECT_EQ(loop.RunOnce(0), 1);
  EXPECT_EQ(fired, "13n");
}

TEST(MessageLoopTest, WatchesAreLevelTriggeredUntilUnwatched) {
  MessageLoop loop;
  Pipe p;
  int calls = 0;
  std::uint32_t seen = 0;
  ASSERT_TRUE(loop.WatchFd(p.read_end, EPOLLIN, [&](std::uint32_t events) {
    ++calls;
    seen = events;
  }));
  EXPECT_FALSE(loop.WatchFd(p.read_end, EPOLLIN, [](std::uint32_t) {}));
  EXPECT_EQ(errno, EEXIST);
  loop.RunOnce(0);
  EXPECT_EQ(calls, 0);
  p.Put();
  loop.RunOnce(0);
  loop.RunOnce(0);
  EXPECT_EQ(calls, 2);  // still unread: reported again
  EXPECT_EQ(seen, static_cast<std::uint32_t>(EPOLLIN));
  ASSERT_TRUE(loop.ModifyFd(p.read_end, EPOLLOUT));  // a read end never is writable
  loop.RunOnce(0);
  EXPECT_EQ(calls, 2);
  loop.UnwatchFd(p.read_end);
  loop.UnwatchFd(p.read_end);  // twice: ignored
  EXPECT_FALSE(loop.ModifyFd(p.read_end, EPOLLIN));
  loop.RunOnce(0);
  EXPECT_EQ(calls, 2);
}

TEST(MessageLoopTest, AWatchRemovedInTheRoundGetsNoEventInIt) {
  MessageLoop loop;
  Pipe first, second;
  int calls = 0;
  // Both are ready in the same round; whichever runs first removes the other.
  ASSERT_TRUE(loop.WatchFd(first.read_end, EPOLLIN, [&](std::uint32_t) {
    ++calls;
    loop.UnwatchFd(second.read_end);
  }));
  ASSERT_TRUE(loop.WatchFd(second.read_end, EPOLLIN, [&](std::uint32_t) {
    ++calls;
    loop.UnwatchFd(first.read_end);
  }));
  first.Put();
  second.Put();
  EXPECT_EQ(loop.RunOnce(0), 1);
  EXPECT_EQ(calls, 1);
}

TEST(MessageLoopTest, ACallbackThatUnwatchesItselfKeepsItsClosureUntilItReturns) {
  MessageLoop loop;
  Pipe p;
  // Owned by the closure alone; records when the closure is destroyed.
  struct Sentinel {
    explicit Sentinel(bool* freed) : freed(freed) {}
    ~Sentinel() { *freed = true; }
    bool* freed;
  };
  bool freed = false;
  bool alive_after_unwatch = false;
  auto sentinel = std::make_shared<Sentinel>(&freed);
  ASSERT_TRUE(loop.WatchFd(p.read_end, EPOLLIN,
                           [&loop, &p, &freed, &alive_after_unwatch, sentinel](std::uint32_t) {
                             loop.UnwatchFd(p.read_end);
                             alive_after_unwatch = !freed;
                           }));
  sentinel.reset();
  p.Put();
  loop.RunOnce(0);
  EXPECT_TRUE(alive_after_unwatch);
  EXPECT_TRUE(freed);  // and destroyed once it returned
}

TEST(MessageLoopTest, NestedRunInsideAHandlerDispatchesEverything) {
  MessageLoop loop;
  Pipe p;
  bool task_ran = false, timer_ran = false, fd_seen = false, nested_done = false;
  std::string order;
  ASSERT_TRUE(loop.WatchFd(p.read_end, EPOLLIN, [&](std::uint32_t) {
    p.Take();
    fd_seen = true;
  }));
  loop.PostTask([&] {
    order += "outer;";
    // What a modal box does: run a loop of its own until it is dismissed.
    loop.PostTask([&] { task_ran = true; });
    loop.AddTimer(5, [&] { timer_ran = true; });
    p.Put();
    nested_done = RunBounded(loop, [&] { return task_ran && timer_ran && fd_seen; });
    order += "back;";
  });
  loop.PostTask([&] { order += "queued;"; });  // runs inside the nested run
  ASSERT_TRUE(RunBounded(loop, [&] { return nested_done; }));
  EXPECT_EQ(order, "outer;queued;back;");
  EXPECT_TRUE(task_ran && timer_ran && fd_seen);
}

TEST(MessageLoopTest, FdEventsHandledByANestedRunAreNotDispatchedAgain) {
  MessageLoop loop;
  Pipe first, second;
  int first_calls = 0, second_calls = 0;
  bool nested_ok = true;
  // Both ready in one round. Whichever runs first consumes its byte and runs
  // a nested loop until the other one was handled there; the outer round must
  // then not hand the other one its (now stale) event a second time.
  auto handler = [&](Pipe& own, int& own_calls, int& other_calls) {
    return [&](std::uint32_t) {
      ++own_calls;
      EXPECT_TRUE(own.Take());
      if (other_calls == 0) nested_ok = RunBounded(loop, [&] { return other_calls > 0; });
    };
  };
  ASSERT_TRUE(loop.WatchFd(first.read_end, EPOLLIN, handler(first, first_calls, second_calls)));
  ASSERT_TRUE(loop.WatchFd(second.read_end, EPOLLIN, handler(second, second_calls, first_calls)));
  first.Put();
  second.Put();
  loop.RunOnce(0);
  loop.RunOnce(0);
  EXPECT_TRUE(nested_ok);
  EXPECT_EQ(first_calls, 1);
  EXPECT_EQ(second_calls, 1);
}

TEST(MessageLoopTest, AOneShotWatchReportsOnceUntilModifyFdArmsIt) {
  MessageLoop loop;
  Pipe p;
  int calls = 0;
  ASSERT_TRUE(loop.WatchFd(p.read_end, EPOLLIN | EPOLLONESHOT, [&](std::uint32_t) { ++calls; }));
  p.Put();  // never read: the pipe stays readable throughout
  struct Step {
    const char* what;
    std::vector<std::uint32_t> modify;  // given to ModifyFd, in order
    bool hang_up;                       // close the write end first
    int calls_after;
  };
  const Step steps[] = {
      {"armed at the start: reported", {}, false, 1},
      {"still readable, but disarmed", {}, false, 1},
      {"its own events arm it again", {EPOLLIN | EPOLLONESHOT}, false, 2},
      {"armed, then given no events before it reports",
       {EPOLLIN | EPOLLONESHOT, EPOLLONESHOT},
       false,
       2},
      {"no events keep even a hang-up quiet", {EPOLLONESHOT}, true, 2},
      {"armed again: reported", {EPOLLIN | EPOLLONESHOT}, false, 3},
  };
  for (const Step& step : steps) {
    for (std::uint32_t events : step.modify)
      ASSERT_TRUE(loop.ModifyFd(p.read_end, events)) << step.what;
    if (step.hang_up) {
      close(p.write_end);
      p.write_end = -1;
    }
    loop.RunOnce(0);
    loop.RunOnce(0);
    EXPECT_EQ(calls, step.calls_after) << step.what;
  }
  loop.UnwatchFd(p.read_end);
}

// Both ready in one round; one-shot, so the outer wait disarmed both. The
// first handler waits in a nested run for the other, which that run must
// still be able to see.
TEST(MessageLoopTest, AOneShotReportANestedRunMadeStaleIsReportedInIt) {
  MessageLoop loop;
  Pipe first, second;
  int first_calls = 0, second_calls = 0;
  bool nested_ok = true;
  auto handler = [&](Pipe& own, int& own_calls, int& other_calls) {
    return [&](std::uint32_t) {
      ++own_calls;
      EXPECT_TRUE(own.Take());
      if (other_calls == 0) nested_ok = RunBounded(loop, [&] { return other_calls > 0; });
    };
  };
  ASSERT_TRUE(loop.WatchFd(first.read_end, EPOLLIN | EPOLLONESHOT,
                           handler(first, first_calls, second_calls)));
  ASSERT_TRUE(loop.WatchFd(second.read_end, EPOLLIN | EPOLLONESHOT,
                           handler(second, second_calls, first_calls)));
  first.Put();
  second.Put();
  loop.RunOnce(0);
  loop.RunOnce(0);
  EXPECT_TRUE(nested_ok);
  EXPECT_EQ(first_calls, 1);
  EXPECT_EQ(second_calls, 1);
}

TEST(MessageLoopTest, AOneShotReportLeftByQuitComesInTheNextRound) {
  MessageLoop loop;
  Pipe pipes[2];
  int calls[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(loop.WatchFd(pipes[i].read_end, EPOLLIN | EPOLLONESHOT, [&, i](std::uint32_t) {
      ++calls[i];
      EXPECT_TRUE(pipes[i].Take());
      if (calls[0] + calls[1] == 1) loop.Quit();  // whichever comes first
    }));
    pipes[i].Put();
  }
  loop.Run();
  EXPECT_EQ(calls[0] + calls[1], 1);
  pollfd pfd{loop.EpollFd(), POLLIN, 0};
  EXPECT_EQ(poll(&pfd, 1, 0), 1);  // a toolkit waiting on it sees the rest
  loop.RunOnce(0);
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 1);
}

// Whatever state a watch is in when it goes, nothing of it reports, even
// while another descriptor keeps the file open; and the descriptor can be
// watched again, also when it names that file once more.
TEST(MessageLoopTest, AnUnwatchedFdReportsNothingAndCanBeWatchedAgain) {
  struct Case {
    const char* what;
    std::uint32_t events;
    bool reported_first;
  };
  const Case cases[] = {
      {"level-triggered", EPOLLIN, true},
      {"one-shot, armed", EPOLLIN | EPOLLONESHOT, false},
      {"one-shot, disarmed by its report", EPOLLIN | EPOLLONESHOT, true},
  };
  for (const Case& c : cases) {
    MessageLoop loop;
    Pipe p;
    int calls = 0;
    ASSERT_TRUE(loop.WatchFd(p.read_end, c.events, [&](std::uint32_t) { ++calls; })) << c.what;
    if (c.reported_first) {
      p.Put();
      loop.RunOnce(0);
      ASSERT_EQ(calls, 1) << c.what;
    }
    loop.UnwatchFd(p.read_end);

    // The file lives on under another number; the old one is closed.
    const int number = p.read_end;
    const int copy = dup(number);
    ASSERT_GE(copy, 0);
    close(number);
    p.Put();
    pollfd pfd{loop.EpollFd(), POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, 0), 0) << c.what;

    // The same number names the same file again.
    ASSERT_EQ(dup2(copy, number), number);
    close(copy);
    int again = 0;
    ASSERT_TRUE(loop.WatchFd(number, EPOLLIN, [&](std::uint32_t) { ++again; }))
        << c.what << ": " << errno;
    loop.RunOnce(0);
    EXPECT_EQ(again, 1) << c.what;
    EXPECT_EQ(calls, c.reported_first ? 1 : 0) << c.what;
    loop.UnwatchFd(number);
  }
}

TEST(MessageLoopTest, WorkDeferredToTheRoundEndRunsOnceTheRoundIsDispatched) {
  MessageLoop loop;
  std::string order;
  EXPECT_FALSE(loop.DeferToRoundEnd([&] { order += "never;"; }));  // not dispatching

  Pipe p;
  ASSERT_TRUE(loop.WatchFd(p.read_end, EPOLLIN, [&](std::uint32_t) {
    p.Take();
    order += "fd;";
    EXPECT_TRUE(loop.DeferToRoundEnd([&] { order += "end-fd;"; }));
  }));
  loop.PostTask([&] {
    order += "task;";
    EXPECT_TRUE(loop.DeferToRoundEnd([&] {
      order += "end-task;";
      EXPECT_TRUE(loop.DeferToRoundEnd([&] { order += "end-of-end;"; }));
    }));
  });
  p.Put();
  loop.RunOnce(0);
  EXPECT_EQ(order, "fd;task;end-fd;end-task;end-of-end;");
  loop.UnwatchFd(p.read_end);

  // A run nested in the round does the deferred work before it waits.
  order.clear();
  loop.PostTask([&] {
    EXPECT_TRUE(loop.DeferToRoundEnd([&] { order += "end;"; }));
    loop.PostTask([&] { order += "inner;"; });
    loop.RunOnce(0);
    order += "back;";
  });
  loop.RunOnce(0);
  EXPECT_EQ(order, "end;inner;back;");
}

TEST(MessageLoopTest, QuitEndsOnlyTheInnermostRun) {
  MessageLoop loop;
  std::string order;
  loop.PostTask([&] {
    loop.PostTask([&] {
      order += "quit-inner;";
      loop.Quit();
    });
    loop.Run();
    order += "inner-ended;";
    loop.PostTask([&] {
      order += "quit-outer;";
      loop.Quit();
    });
  });
  bool timed_out = false;
  MessageLoop::TimerId guard = loop.AddTimer(3000, [&] {
    timed_out = true;
    loop.Quit();
  });
  loop.Run();
  loop.CancelTimer(guard);
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(order, "quit-inner;inner-ended;quit-outer;");
  loop.Quit();  // outside any run: nothing to end, and the next run is normal
  loop.PostTask([&] { order += "after;"; });
  EXPECT_EQ(loop.RunOnce(0), 1);
}

TEST(MessageLoopTest, QuitLeavesTheRestOfTheRoundQueued) {
  MessageLoop loop;
  std::string order;
  loop.PostTask([&] {
    order += "a";
    loop.Quit();
  });
  loop.PostTask([&] { order += "b"; });
  loop.Run();
  EXPECT_EQ(order, "a");
  EXPECT_EQ(loop.RunOnce(0), 1);
  EXPECT_EQ(order, "ab");
}

TEST(MessageLoopTest, PostFromAnotherThreadWakesABlockedWait) {
  MessageLoop loop;
  std::atomic<bool> ran{false};
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop.PostTask([&] { ran = true; });
  });
  auto start = std::chrono::steady_clock::now();
  // No timer is due before the guard: only the wake-up can end this wait early.
  bool done = RunBounded(loop, [&] { return ran.load(); });
  auto waited = std::chrono::steady_clock::now() - start;
  poster.join();
  EXPECT_TRUE(done);
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
}

// A dispatching loop's own posts write no wake-up: it must find them in its
// queue before it waits, wherever in the round they were made, and also when
// the wait is that of a run nested in the round.
TEST(MessageLoopTest, PostsFromInsideTheRoundRunWithoutAWakeUp) {
  using Post = std::function<void()>;
  struct Case {
    const char* what;
    std::function<void(MessageLoop&, Pipe&, const Post&)> post_from;
  };
  const Case cases[] = {
      {"a task", [](MessageLoop& loop, Pipe&, const Post& post) { loop.PostTask(post); }},
      {"a timer", [](MessageLoop& loop, Pipe&, const Post& post) { loop.AddTimer(0, post); }},
      {"an fd callback",
       [](MessageLoop& loop, Pipe& p, const Post& post) {
         loop.WatchFd(p.read_end, EPOLLIN, [&loop, &p, post](std::uint32_t) {
           p.Take();
           loop.UnwatchFd(p.read_end);
           post();
         });
         p.Put();
       }},
  };
  for (bool nested : {false, true}) {
    for (const Case& c : cases) {
      MessageLoop loop;
      Pipe p;
      bool ran = false, timed_out = false, nested_timed_out = false;
      // Nothing else is due before a guard: a missed post waits for it.
      auto run_bounded = [&loop, &ran](bool& expired) {
        MessageLoop::TimerId guard = loop.AddTimer(3000, [&expired] { expired = true; });
        loop.RunUntil([&] { return expired || ran; });
        loop.CancelTimer(guard);
      };
      c.post_from(loop, p, [&] {
        loop.PostTask([&] { ran = true; });
        if (nested) run_bounded(nested_timed_out);
      });
      run_bounded(timed_out);
      EXPECT_TRUE(ran) << c.what << (nested ? ", nested" : "");
      EXPECT_FALSE(timed_out || nested_timed_out) << c.what << (nested ? ", nested" : "");
    }
  }
}

// A toolkit waits on EpollFd without asking the loop first.
TEST(MessageLoopTest, EpollFdIsReadableForAPostTheLoopMadeAndLeftQueued) {
  MessageLoop loop;
  bool ran = false;
  loop.PostTask([&] { loop.PostTask([&] { ran = true; }); });
  EXPECT_EQ(loop.RunOnce(0), 1);
  EXPECT_FALSE(ran);  // posted during the round: waits for the next
  pollfd pfd{loop.EpollFd(), POLLIN, 0};
  EXPECT_EQ(poll(&pfd, 1, 0), 1);
  EXPECT_EQ(loop.RunOnce(0), 1);
  EXPECT_TRUE(ran);
  EXPECT_EQ(poll(&pfd, 1, 0), 0);

  // The toolkit's own callbacks run on this thread while it waits; a post
  // from one of them must end that wait.
  ran = false;
  int waited = -1;
  loop.SetWaiter([&](int epoll_fd, int timeout_ms) {
    loop.PostTask([&] { ran = true; });
    pollfd wait_fd{epoll_fd, POLLIN, 0};
    waited = poll(&wait_fd, 1, timeout_ms);
  });
  loop.RunOnce(3000);
  EXPECT_EQ(waited, 1);
  EXPECT_TRUE(ran);
}

TEST(MessageLoopTest, AToolkitDrivesTheLoopThroughItsEpollFd) {
  MessageLoop loop;
  std::vector<std::pair<int, int>> waits;
  loop.SetWaiter([&](int epoll_fd, int timeout_ms) {
    waits.emplace_back(epoll_fd, timeout_ms);
    pollfd pfd{epoll_fd, POLLIN, 0};
    poll(&pfd, 1, timeout_ms);
  });

  // Blocking waits go through the toolkit; RunOnce(0) never does.
  loop.RunOnce(0);
  EXPECT_TRUE(waits.empty());
  Pipe p;
  ASSERT_TRUE(loop.WatchFd(p.read_end, EPOLLIN, [&](std::uint32_t) { p.Take(); }));
  p.Put();
  EXPECT_EQ(loop.RunOnce(1000), 1);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].first, loop.EpollFd());
  EXPECT_EQ(waits[0].second, 1000);
  loop.UnwatchFd(p.read_end);

  // The toolkit's own wait: the descriptor turns readable when another thread
  // posts, and RunOnce(0) then runs the task.
  std::atomic<bool> ran{false};
  std::thread poster([&] { loop.PostTask([&] { ran = true; }); });
  poster.join();
  pollfd pfd{loop.EpollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&pfd, 1, 2000), 1);
  EXPECT_EQ(loop.RunOnce(0), 1);
  EXPECT_TRUE(ran);
  // Drained: nothing left to report.
  EXPECT_EQ(poll(&pfd, 1, 0), 0);

  loop.SetWaiter(nullptr);
  loop.RunOnce(1);
  EXPECT_EQ(waits.size(), 1u);
}

TEST(MessageLoopTest, CurrentIsPerThreadAndTheFirstLoopKeepsIt) {
  EXPECT_EQ(MessageLoop::Current(), nullptr);
  {
    MessageLoop first;
    EXPECT_EQ(MessageLoop::Current(), &first);
    {
      MessageLoop second;
      EXPECT_EQ(MessageLoop::Current(), &first);
    }
    EXPECT_EQ(MessageLoop::Current(), &first);
    MessageLoop* seen_elsewhere = &first;
    std::thread([&] { seen_elsewhere = MessageLoop::Current(); }).join();
    EXPECT_EQ(seen_elsewhere, nullptr);
  }
  EXPECT_EQ(MessageLoop::Current(), nullptr);
}

}  // namespace
}  // namespace platform
