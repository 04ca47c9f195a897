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
  void RunUntil(const std::function<bool()>& done);
  // Waits at most timeout_ms (0: not at all) and dispatches what is ready:
  // due timers, fd events, queued tasks. Returns the number dispatched.
  int RunOnce(int timeout_ms);
  // Ends the innermost Run/RunUntil after the current dispatch.
  void Quit();

  // Queues a task; thread-safe. Tasks run in the order they were posted.
  void PostTask(Task task);
  // Interrupts a wait from any thread.
  void Wake();

  // One-shot timer, due delay_ms after now on the loop's clock.
  TimerId AddTimer(std::int64_t delay_ms, Task task);
  void CancelTimer(TimerId id);

  // Level-triggered watch of fd for the given epoll events. One watch per fd.
  bool WatchFd(int fd, std::uint32_t events, FdCallback callback);
  bool ModifyFd(int fd, std::uint32_t events);
  void UnwatchFd(int fd);

  int EpollFd() const;
  const Clock& clock() const;
  std::int64_t NowMs() const;

  // Replaces the wait; an empty function restores epoll_wait.
  void SetWaiter(Waiter waiter);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
