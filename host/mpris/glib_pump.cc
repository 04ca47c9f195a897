/*
 * Drives a GLib context from the platform loop in a repeating round: prepare and query the
 * context, watch its descriptors and set a timer, then on a wake-up check, dispatch and start
 * again. The descriptor list and priority from one query feed the next check, so both must stay
 * unchanged between the two.
 */
#include "host/mpris/glib_pump.h"

#include <poll.h>
#include <sys/epoll.h>

#include <algorithm>

namespace host::mpris {
namespace {

// Errors and hang-ups need no bit here, as epoll reports them unasked.
std::uint32_t EpollEvents(gushort glib_events) {
  std::uint32_t events = 0;
  if (glib_events & G_IO_IN) events |= EPOLLIN;
  if (glib_events & G_IO_OUT) events |= EPOLLOUT;
  if (glib_events & G_IO_PRI) events |= EPOLLPRI;
  return events;
}

}  // namespace

GlibPump::GlibPump(platform::MessageLoop& loop, GMainContext* context)
    : loop_(loop), context_(g_main_context_ref(context)) {
  g_main_context_acquire(context_);
  PrepareAndWatch();
}

GlibPump::~GlibPump() {
  for (int fd : watched_) loop_.UnwatchFd(fd);
  loop_.CancelTimer(timer_);
  g_main_context_release(context_);
  g_main_context_unref(context_);
}

void GlibPump::DispatchReady() {
  // A source's callback that runs a nested loop would come back here with
  // the context half-way through its dispatch; the outer round finishes it.
  if (dispatching_) return;
  // Set until the dispatch is over and cleared before the next prepare, so a nested call cannot
  // touch fds_ while the context still works with it.
  dispatching_ = true;
  loop_.CancelTimer(timer_);
  timer_ = 0;
  for (GPollFD& fd : fds_) fd.revents = 0;
  // The loop names one ready descriptor at most, but the check needs revents for all of them, so
  // they are polled together with a wait of 0.
  if (!fds_.empty()) poll(reinterpret_cast<pollfd*>(fds_.data()), fds_.size(), 0);
  if (g_main_context_check(context_, max_priority_, fds_.data(), static_cast<gint>(fds_.size()))) {
    g_main_context_dispatch(context_);
  }
  dispatching_ = false;
  PrepareAndWatch();
}

void GlibPump::PrepareAndWatch() {
  g_main_context_prepare(context_, &max_priority_);
  gint timeout_ms = -1;
  fds_.resize(std::max<std::size_t>(fds_.size(), 4));
  // The query returns how many entries it needs, even beyond the room given. With 4 slots and 6
  // needed, the list grows to 6 and the query runs again; with 2 needed, it shrinks to 2.
  for (;;) {
    const gint needed = g_main_context_query(context_, max_priority_, &timeout_ms, fds_.data(),
                                             static_cast<gint>(fds_.size()));
    if (needed <= static_cast<gint>(fds_.size())) {
      fds_.resize(static_cast<std::size_t>(needed));
      break;
    }
    fds_.resize(static_cast<std::size_t>(needed));
  }
  WatchFds();
  // A source ready at once (timeout 0) is dispatched in the loop's next round.
  if (timeout_ms >= 0) timer_ = loop_.AddTimer(timeout_ms, [this] { DispatchReady(); });
}

void GlibPump::WatchFds() {
  std::vector<int> now;
  for (const GPollFD& fd : fds_) {
    // One watch per descriptor: two entries for one descriptor share it.
    auto same = std::find_if(now.begin(), now.end(), [&](int watched) { return watched == fd.fd; });
    if (same != now.end()) continue;
    // Joins the wishes of all entries for this descriptor: one asking for input and another for
    // output give EPOLLIN | EPOLLOUT.
    std::uint32_t events = 0;
    for (const GPollFD& other : fds_) {
      if (other.fd == fd.fd) events |= EpollEvents(other.events);
    }
    now.push_back(fd.fd);
    if (std::find(watched_.begin(), watched_.end(), fd.fd) != watched_.end()) {
      loop_.ModifyFd(fd.fd, events);
    } else {
      loop_.WatchFd(fd.fd, events, [this](std::uint32_t) { DispatchReady(); });
    }
  }
  for (int fd : watched_) {
    if (std::find(now.begin(), now.end(), fd) == now.end()) loop_.UnwatchFd(fd);
  }
  watched_ = std::move(now);
}

}  // namespace host::mpris
