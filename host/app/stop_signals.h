// The signals that end the player cleanly (SIGINT, SIGTERM, SIGHUP), read as
// loop work. A signal handler could do no more than note one; instead the
// signals are blocked and read from a signalfd that the message loop
// watches, so the shut-down runs as ordinary work on the player's thread.
#pragma once

#include <functional>

#include "platform/message_loop.h"

namespace host::app {

class StopSignals {
 public:
  // Blocks the signals in the calling thread (so every thread made later
  // inherits the mask) and opens the descriptor; ok() says whether it could.
  // REQUIRES: no other thread exists yet.
  StopSignals();
  // Stops watching and closes the descriptor; the signals stay blocked.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Calls on_stop on loop's thread after any of the signals arrived.
  // REQUIRES: ok(); loop outlives this object.
  void Watch(platform::MessageLoop& loop, std::function<void()> on_stop);
  // The last signal that arrived, or 0.
  int received() const { return received_; }

 private:
  int fd_ = -1;
  int received_ = 0;
  platform::MessageLoop* loop_ = nullptr;
};

}  // namespace host::app
