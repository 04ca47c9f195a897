/*
 * Blocks the stop signals first and then opens a descriptor for them, which Watch hands to the
 * message loop, so their arrival becomes a callback there.
 */
#include "host/app/stop_signals.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <utility>

namespace host::app {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

StopSignals::StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kStopSignals) sigaddset(&set, signal_number);
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return;
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

StopSignals::~StopSignals() {
  // Unwatched before it is closed, so the loop is not left with a closed descriptor.
  if (loop_ != nullptr) loop_->UnwatchFd(fd_);
  if (fd_ >= 0) close(fd_);
}

void StopSignals::Watch(platform::MessageLoop& loop, std::function<void()> on_stop) {
  loop_ = &loop;
  loop.WatchFd(fd_, EPOLLIN, [this, on_stop = std::move(on_stop)](std::uint32_t) {
    signalfd_siginfo info;
    bool arrived = false;
    // Drains the non-blocking descriptor: several waiting signals give one on_stop call, and
    // received_ keeps the last one read.
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      received_ = static_cast<int>(info.ssi_signo);
      arrived = true;
    }
    if (arrived) on_stop();
  });
}

}  // namespace host::app
