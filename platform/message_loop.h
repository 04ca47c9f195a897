// The message loop of one user-interface thread: posted messages and tasks,
// timers, watched file descriptors and a wake-up for other threads, all behind
// one epoll descriptor.
//
// Runs nest: a handler may call Run or RunUntil again (a modal dialog or a
// message box does), and the inner run goes on dispatching everything, socket
// events included. Quit ends the innermost run only.
//
// The wait is pluggable. Headless, the loop waits in epoll_wait itself; a GUI
// toolkit can instead wait in its own loop on EpollFd() and call RunOnce(0)
// when it becomes readable.
//
// Thread-safety: Post, PostTask and Wake may be called from any thread;
// everything else only on the loop's own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/clock.h"

namespace platform {

class MessageLoop {
 public:
  using TimerId = std::uint64_t;
  using Task = std::function<void()>;
  // Called with the epoll events (EPOLLIN, EPOLLOUT, EPOLLERR, EPOLLHUP...).
  using FdCallback = std::function<void(std::uint32_t events)>;
  // Blocks until epoll_fd is readable or timeout_ms passes (-1: no limit).
  using Waiter = std::function<void(int epoll_fd, int timeout_ms)>;

  // Timers use clock (not owned; default the steady clock). The new loop
  // becomes the calling thread's current loop if it has none.
  explicit MessageLoop(const Clock* clock = nullptr);
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The calling thread's loop, or null.
  static MessageLoop* Current();

  // Dispatches until Quit is called for this run.
  void Run();
  // Dispatches until done() is true (checked before every wait) or Quit.
  // done() should turn true in a dispatch (or be followed by Wake), since the
  // wait between checks has no limit.
  void RunUntil(const std::function<bool()>& done);
  // Waits at most timeout_ms (0: not at all, -1: no limit), never while a task
  // is queued or a timer is due, then dispatches one round: ready fd events,
  // the timers due when the round began, and the tasks queued when it began
  // (what those add waits for the next round). Returns the number dispatched.
  // A nested run inside a callback dispatches whatever is ready meanwhile; fd
  // events of the outer round are then dropped, as the nested wait already
  // reported every fd still ready.
  int RunOnce(int timeout_ms);
  // Ends the innermost Run/RunUntil once the current callback returns; what is
  // left of the round stays queued. Does nothing outside a run.
  void Quit();

  // Queues a task; thread-safe. Tasks run in the order they were posted.
  // A post from the loop's own thread while it dispatches writes no wake-up:
  // the loop looks at its queue before every wait, and before RunOnce returns
  // it makes EpollFd readable for a post still queued.
  void PostTask(Task task);
  // Interrupts a wait from any thread.
  void Wake();

  // One-shot timer, due delay_ms (negative: 0) after now on the loop's clock.
  // Timers due at once fire in due order, equal times in the order added. Ids
  // are never 0, so 0 can mean "no timer".
  TimerId AddTimer(std::int64_t delay_ms, Task task);
  // Cancels a timer that has not fired; unknown or fired ids are ignored.
  void CancelTimer(TimerId id);

  // Level-triggered watch of fd for the given epoll events; EPOLLERR and
  // EPOLLHUP are always reported. One watch per fd: false (errno EEXIST) if fd
  // is watched already, false with epoll's errno if fd cannot be watched.
  // Callbacks may watch, modify and unwatch any fd, their own included: a
  // watch removed in a round gets no more events in it, and a callback's
  // closure lives until the callback returns.
  // With EPOLLONESHOT among the events the watch reports once and is then
  // disarmed until ModifyFd arms it again (its old events or new ones); given
  // no events but EPOLLONESHOT it stays disarmed, errors and hang-ups
  // included. A report the loop takes from epoll but does not dispatch (the
  // round went stale in a nested run, or Quit) is armed again by the loop.
  // REQUIRES: UnwatchFd before fd is closed.
  bool WatchFd(int fd, std::uint32_t events, FdCallback callback);
  // Changes the events of a watched fd; false (errno ENOENT) if not watched,
  // false with epoll's errno if epoll refuses. Asks epoll nothing when the
  // watch is armed with these events already.
  bool ModifyFd(int fd, std::uint32_t events);
  // Removes the watch of fd; nothing if there is none. A disarmed one-shot
  // watch goes without a system call: its registration reports nothing,
  // closing the last descriptor of the file drops it, and a later WatchFd of
  // the same descriptor takes it over.
  void UnwatchFd(int fd);

  // For bookkeeping that a round may change several times but that needs
  // applying only once before the next wait (what a descriptor is watched
  // for): while the loop dispatches, queues task to run on this thread once
  // the round's dispatch is over, before RunOnce returns or before a run
  // nested in the round waits, and returns true. Returns false and queues
  // nothing when the loop is not dispatching: the caller then acts at once.
  bool DeferToRoundEnd(Task task);

  // Readable whenever RunOnce(0) has something to dispatch (fd events, a
  // post or a Wake), but not for a timer falling due: a toolkit that waits on
  // it must also wake after the timeout its Waiter was given.
  int EpollFd() const;
  // Milliseconds until the earliest timer is due (0: due now), or -1 when no
  // timer is set: what a toolkit whose own nested loops wait on EpollFd must
  // also wake for, since no Waiter is asked for those waits.
  std::int64_t MsUntilNextTimer() const;
  const Clock& clock() const;
  std::int64_t NowMs() const;

  // Replaces the wait; an empty function restores epoll_wait. The waiter is
  // called only for waits that may block (timeout_ms != 0); the loop then
  // collects what is ready without blocking.
  void SetWaiter(Waiter waiter);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
