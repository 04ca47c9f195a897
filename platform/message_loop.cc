#include "platform/message_loop.h"

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace platform {
namespace {

thread_local MessageLoop* current_loop = nullptr;

// Events taken from one epoll_wait; more stay ready and come next round.
constexpr int kMaxEventsPerWait = 64;
// epoll data of the wake-up eventfd; watches use fd plus a nonzero serial.
constexpr std::uint64_t kWakeKey = 0;

// A watch is shared between the table and a dispatch in progress, so a
// callback that unwatches its own fd (or runs a nested loop in which someone
// else does) keeps its closure alive until it returns: the last owner frees it.
struct Watch {
  int fd;
  std::uint32_t serial;
  std::uint32_t events;      // as last given to WatchFd or ModifyFd
  bool registered = false;   // epoll holds the fd under this watch's key
  bool armed = false;        // and may report it (a one-shot report disarms)
  bool undelivered = false;  // reported by a wait, not yet handed to callback
  MessageLoop::FdCallback callback;
};

bool IsOneShot(std::uint32_t events) { return (events & EPOLLONESHOT) != 0; }

// A one-shot watch with nothing to wait for is kept out of epoll entirely:
// even an empty interest would report errors and hang-ups.
bool WantsNothing(std::uint32_t events) {
  return IsOneShot(events) && (events & ~EPOLLONESHOT) == 0;
}

std::uint64_t WatchKey(int fd, std::uint32_t serial) {
  return (static_cast<std::uint64_t>(serial) << 32) | static_cast<std::uint32_t>(fd);
}

// One Run/RunUntil in progress; Quit marks the innermost.
struct RunFrame {
  bool quit = false;
};

}  // namespace

struct MessageLoop::Impl {
  const Clock* clock;
  int epoll_fd = -1;
  int wake_fd = -1;
  Waiter waiter;

  std::mutex task_mutex;  // guards tasks only
  std::deque<Task> tasks;

  // Ordered by due time, then by id, so equal times fire in creation order.
  std::map<std::pair<std::int64_t, TimerId>, Task> timers;
  std::unordered_map<TimerId, std::int64_t> timer_due;
  TimerId next_timer_id = 1;

  std::unordered_map<int, std::shared_ptr<Watch>> watches;
  std::uint32_t next_watch_serial = 1;
  // One-shot watches the last wait reported: epoll disarmed them, so any the
  // round does not hand to their callback must be armed again.
  std::vector<std::shared_ptr<Watch>> reported;

  // Set while a RunOnce dispatches (not while it waits): posts from the
  // owner thread then need no wake-up, and DeferToRoundEnd queues.
  const std::thread::id owner = std::this_thread::get_id();
  bool dispatching = false;
  bool wake_skipped = false;
  std::vector<Task> round_end;
  std::size_t round_end_next = 0;  // shared by nested runs of round_end

  // Counts the waits that returned events, at any depth. A batch whose
  // dispatch saw this change (a callback ran a nested loop) is stale: the
  // nested wait reported whatever was still ready, being level-triggered.
  std::uint64_t wait_epoch = 0;

  std::vector<RunFrame*> frames;

  bool QuitRequested() const { return !frames.empty() && frames.back()->quit; }
  int ComputeTimeout(int timeout_ms);
  int Wait(epoll_event* events, int timeout_ms);
  int DispatchFdEvents(const epoll_event* events, int count);
  int DispatchTimers();
  int DispatchTasks();
  void DrainWake();
  bool Apply(Watch& watch, std::uint32_t events);
  void RearmUndelivered();
  void RunRoundEnd();
  bool HasTasks();
};

MessageLoop::MessageLoop(const Clock* clock) : impl_(std::make_unique<Impl>()) {
  impl_->clock = clock != nullptr ? clock : &SteadyClock::Instance();
  impl_->epoll_fd = epoll_create1(EPOLL_CLOEXEC);
  impl_->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (impl_->epoll_fd >= 0 && impl_->wake_fd >= 0) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeKey;
    epoll_ctl(impl_->epoll_fd, EPOLL_CTL_ADD, impl_->wake_fd, &ev);
  }
  if (current_loop == nullptr) current_loop = this;
}

MessageLoop::~MessageLoop() {
  // First, so that no other thread is still posting to this loop's windows.
  internal::DetachWindowsFromLoop(this);
  if (current_loop == this) current_loop = nullptr;
  if (impl_->wake_fd >= 0) close(impl_->wake_fd);
  if (impl_->epoll_fd >= 0) close(impl_->epoll_fd);
}

MessageLoop* MessageLoop::Current() { return current_loop; }

void MessageLoop::Run() {
  RunUntil([] { return false; });
}

void MessageLoop::RunUntil(const std::function<bool()>& done) {
  RunFrame frame;
  impl_->frames.push_back(&frame);
  while (!frame.quit && !done()) RunOnce(-1);
  impl_->frames.pop_back();
}

int MessageLoop::RunOnce(int timeout_ms) {
  // What the round this one is nested in put off must hold before we wait.
  impl_->RunRoundEnd();
  epoll_event events[kMaxEventsPerWait];
  const bool outer_dispatching = impl_->dispatching;
  impl_->dispatching = false;  // a toolkit's wait runs callbacks of its own
  int ready = impl_->Wait(events, impl_->ComputeTimeout(timeout_ms));
  impl_->dispatching = true;
  int dispatched = 0;
  if (ready > 0) dispatched += impl_->DispatchFdEvents(events, ready);
  if (!impl_->QuitRequested()) dispatched += impl_->DispatchTimers();
  if (!impl_->QuitRequested()) dispatched += impl_->DispatchTasks();
  impl_->RunRoundEnd();
  impl_->dispatching = outer_dispatching;
  // Whoever waits next may wait on EpollFd without asking this loop first;
  // a run nested in a dispatch leaves that to the outer one.
  if (impl_->wake_skipped && !outer_dispatching) {
    impl_->wake_skipped = false;
    if (impl_->HasTasks()) Wake();
  }
  return dispatched;
}

void MessageLoop::Quit() {
  if (!impl_->frames.empty()) impl_->frames.back()->quit = true;
}

void MessageLoop::PostTask(Task task) {
  {
    std::lock_guard<std::mutex> lock(impl_->task_mutex);
    impl_->tasks.push_back(std::move(task));
  }
  // Only the owner thread reads dispatching. A dispatching loop looks at its
  // queue before it waits again, so its own posts need no wake-up.
  if (std::this_thread::get_id() == impl_->owner && impl_->dispatching) {
    impl_->wake_skipped = true;
    return;
  }
  Wake();
}

void MessageLoop::Wake() {
  std::uint64_t one = 1;
  // Fails only when the counter is saturated, and then the loop is awake.
  [[maybe_unused]] ssize_t n = write(impl_->wake_fd, &one, sizeof(one));
}

MessageLoop::TimerId MessageLoop::AddTimer(std::int64_t delay_ms, Task task) {
  if (delay_ms < 0) delay_ms = 0;
  TimerId id = impl_->next_timer_id++;
  std::int64_t due = NowMs() + delay_ms;
  impl_->timers.emplace(std::make_pair(due, id), std::move(task));
  impl_->timer_due.emplace(id, due);
  return id;
}

void MessageLoop::CancelTimer(TimerId id) {
  auto it = impl_->timer_due.find(id);
  if (it == impl_->timer_due.end()) return;
  impl_->timers.erase(std::make_pair(it->second, id));
  impl_->timer_due.erase(it);
}

bool MessageLoop::WatchFd(int fd, std::uint32_t events, FdCallback callback) {
  if (impl_->watches.count(fd) != 0) {
    errno = EEXIST;
    return false;
  }
  std::uint32_t serial = impl_->next_watch_serial++;
  if (impl_->next_watch_serial == 0) impl_->next_watch_serial = 1;
  auto watch =
      std::make_shared<Watch>(Watch{fd, serial, 0, false, false, false, std::move(callback)});
  if (!impl_->Apply(*watch, events)) return false;
  impl_->watches.emplace(fd, std::move(watch));
  return true;
}

bool MessageLoop::ModifyFd(int fd, std::uint32_t events) {
  auto it = impl_->watches.find(fd);
  if (it == impl_->watches.end()) {
    errno = ENOENT;
    return false;
  }
  return impl_->Apply(*it->second, events);
}

void MessageLoop::UnwatchFd(int fd) {
  auto it = impl_->watches.find(fd);
  if (it == impl_->watches.end()) return;
  // A disarmed registration stays silent until someone arms it, which only
  // this loop does; so only one that may still report needs removing. Fails
  // harmlessly when fd was already closed (closing dropped it).
  if (it->second->registered && it->second->armed)
    epoll_ctl(impl_->epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
  impl_->watches.erase(it);
}

bool MessageLoop::DeferToRoundEnd(Task task) {
  if (!impl_->dispatching) return false;
  impl_->round_end.push_back(std::move(task));
  return true;
}

int MessageLoop::EpollFd() const { return impl_->epoll_fd; }

std::int64_t MessageLoop::MsUntilNextTimer() const {
  if (impl_->timers.empty()) return -1;
  const std::int64_t until_due = impl_->timers.begin()->first.first - impl_->clock->NowMs();
  return until_due < 0 ? 0 : until_due;
}

const Clock& MessageLoop::clock() const { return *impl_->clock; }

std::int64_t MessageLoop::NowMs() const { return impl_->clock->NowMs(); }

void MessageLoop::SetWaiter(Waiter waiter) { impl_->waiter = std::move(waiter); }

// Never waits while something is already due; otherwise no longer than the
// earliest timer.
int MessageLoop::Impl::ComputeTimeout(int timeout_ms) {
  if (timeout_ms == 0) return 0;
  {
    std::lock_guard<std::mutex> lock(task_mutex);
    if (!tasks.empty()) return 0;
  }
  if (timers.empty()) return timeout_ms;
  std::int64_t until_due = timers.begin()->first.first - clock->NowMs();
  if (until_due <= 0) return 0;
  if (until_due > INT_MAX) until_due = INT_MAX;
  if (timeout_ms < 0 || until_due < timeout_ms) return static_cast<int>(until_due);
  return timeout_ms;
}

int MessageLoop::Impl::Wait(epoll_event* events, int timeout_ms) {
  // A wait nested in a dispatch: what the outer round has not handed out yet
  // would otherwise stay disarmed, and this wait would never see it.
  RearmUndelivered();
  if (timeout_ms != 0 && waiter) {
    // The toolkit blocks; collecting what is ready then never blocks.
    waiter(epoll_fd, timeout_ms);
    timeout_ms = 0;
  }
  int ready = epoll_wait(epoll_fd, events, kMaxEventsPerWait, timeout_ms);
  if (ready <= 0) return 0;  // EINTR: just a shorter wait
  ++wait_epoch;
  for (int i = 0; i < ready; ++i) {
    std::uint64_t key = events[i].data.u64;
    if (key == kWakeKey) continue;
    auto it = watches.find(static_cast<int>(static_cast<std::uint32_t>(key)));
    if (it == watches.end() || WatchKey(it->second->fd, it->second->serial) != key) continue;
    Watch& watch = *it->second;
    if (!IsOneShot(watch.events) || !watch.armed) continue;
    watch.armed = false;  // epoll disarmed it with this report
    watch.undelivered = true;
    reported.push_back(it->second);
  }
  return ready;
}

// Brings epoll in line with events for this watch, asking it only when
// something changes (or a one-shot watch needs arming again).
bool MessageLoop::Impl::Apply(Watch& watch, std::uint32_t events) {
  if (WantsNothing(events)) {
    if (watch.registered && watch.armed) {
      epoll_ctl(epoll_fd, EPOLL_CTL_DEL, watch.fd, nullptr);
      watch.registered = false;
    }
    watch.armed = false;
    watch.events = events;
    return true;
  }
  if (watch.registered && watch.armed && watch.events == events) return true;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = WatchKey(watch.fd, watch.serial);
  int op = watch.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
  if (epoll_ctl(epoll_fd, op, watch.fd, &ev) != 0) {
    // A disarmed registration left by an earlier watch of this descriptor
    // (see UnwatchFd): take it over.
    if (op != EPOLL_CTL_ADD || errno != EEXIST ||
        epoll_ctl(epoll_fd, EPOLL_CTL_MOD, watch.fd, &ev) != 0) {
      return false;
    }
  }
  watch.registered = true;
  watch.armed = true;
  watch.events = events;
  return true;
}

void MessageLoop::Impl::RearmUndelivered() {
  for (const std::shared_ptr<Watch>& watch : reported) {
    if (!watch->undelivered) continue;
    watch->undelivered = false;
    auto it = watches.find(watch->fd);
    // Gone, or armed again by whoever changed it meanwhile.
    if (it == watches.end() || it->second != watch || watch->armed) continue;
    Apply(*watch, watch->events);
  }
  reported.clear();
}

void MessageLoop::Impl::RunRoundEnd() {
  // The index is shared, so a task that runs a nested loop leaves the rest to
  // that loop and nothing runs twice.
  while (round_end_next < round_end.size()) {
    Task task = std::move(round_end[round_end_next++]);
    task();
  }
  round_end.clear();
  round_end_next = 0;
}

bool MessageLoop::Impl::HasTasks() {
  std::lock_guard<std::mutex> lock(task_mutex);
  return !tasks.empty();
}

int MessageLoop::Impl::DispatchFdEvents(const epoll_event* events, int count) {
  const std::uint64_t epoch = wait_epoch;
  int dispatched = 0;
  for (int i = 0; i < count; ++i) {
    if (wait_epoch != epoch || QuitRequested()) break;
    std::uint64_t key = events[i].data.u64;
    if (key == kWakeKey) {
      DrainWake();
      continue;
    }
    int fd = static_cast<int>(static_cast<std::uint32_t>(key));
    auto it = watches.find(fd);
    // Unwatched earlier in this round, or unwatched and watched anew: the
    // event belongs to a watch that no longer exists.
    if (it == watches.end() || WatchKey(fd, it->second->serial) != key) continue;
    std::shared_ptr<Watch> watch = it->second;
    watch->undelivered = false;
    // Interest narrowed earlier in this round (errors and hang-ups always count).
    std::uint32_t wanted = events[i].events & (watch->events | EPOLLERR | EPOLLHUP);
    if (wanted == 0) continue;
    watch->callback(wanted);
    ++dispatched;
  }
  // What a Quit or a nested run left undelivered is reported again later.
  RearmUndelivered();
  return dispatched;
}

int MessageLoop::Impl::DispatchTimers() {
  // Only timers that existed and were due when the round began: one that adds
  // a timer of delay 0 must not keep this round going forever.
  const TimerId first_new = next_timer_id;
  const std::int64_t now = clock->NowMs();
  int dispatched = 0;
  while (!timers.empty() && !QuitRequested()) {
    auto it = timers.begin();
    // New timers are due no earlier than now, so among those due now the
    // older ones (smaller ids) come first.
    if (it->first.first > now || it->first.second >= first_new) break;
    Task task = std::move(it->second);
    timer_due.erase(it->first.second);
    timers.erase(it);
    task();
    ++dispatched;
  }
  return dispatched;
}

int MessageLoop::Impl::DispatchTasks() {
  // One at a time from the shared queue, so a task that runs a nested loop
  // leaves the rest for that loop, in order. Tasks posted meanwhile wait for
  // the next round.
  std::size_t budget;
  {
    std::lock_guard<std::mutex> lock(task_mutex);
    budget = tasks.size();
  }
  int dispatched = 0;
  while (budget-- > 0 && !QuitRequested()) {
    Task task;
    {
      std::lock_guard<std::mutex> lock(task_mutex);
      if (tasks.empty()) break;  // a nested loop took them
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    task();
    ++dispatched;
  }
  return dispatched;
}

void MessageLoop::Impl::DrainWake() {
  std::uint64_t count;
  [[maybe_unused]] ssize_t n = read(wake_fd, &count, sizeof(count));
}

}  // namespace platform
