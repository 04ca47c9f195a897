// One loop for the platform and the toolkit. While an FltkLoop lives, FLTK's
// wait is the one that blocks: the platform loop's waits go through Fl::wait,
// and FLTK watches the platform loop's single epoll descriptor (Fl::add_fd;
// no other descriptor of ours is handed to FLTK, whose wait uses select).
//
// Whenever that descriptor turns readable, or the platform's earliest timer
// falls due, FLTK calls back and the platform loop dispatches one round
// (RunOnce(0)). So sockets, timers and posted messages are served wherever
// FLTK waits: in the platform's own Run, and equally in the loops that a
// menu, a file chooser or a message box runs by itself with Fl::wait.
//
// Thread: the thread of the loop, which is FLTK's thread.
#pragma once

#include <cstdint>

#include "platform/message_loop.h"

namespace host::desktop {

class FltkLoop {
 public:
  // REQUIRES: loop outlives this object; at most one FltkLoop at a time.
  explicit FltkLoop(platform::MessageLoop& loop);
  // Gives the wait back to epoll_wait and stops watching the descriptor.
  ~FltkLoop();
  FltkLoop(const FltkLoop&) = delete;
  FltkLoop& operator=(const FltkLoop&) = delete;

  // The program is stopping (its loop was told to quit): FLTK stops serving
  // the platform loop, and the loops FLTK runs by itself (a menu, a message
  // box, a file chooser) are closed as if Escape were pressed in them, so
  // that control comes back to the platform's run, which then ends. Without
  // this, such a loop would go on until its user closed it, spinning on a
  // descriptor that a quitting platform loop no longer empties.
  void Stop();

  // Rounds the platform loop dispatched from FLTK's callbacks so far.
  std::uint64_t pumped() const { return pumped_; }

 private:
  static void OnReadable(int fd, void* self);
  static void OnTimerDue(void* self);
  static void BeforeWait(void* self);
  // One platform round; what it dispatched.
  int Pump();
  // Keeps one FLTK timeout at the platform's earliest timer.
  void FollowTimers();

  platform::MessageLoop& loop_;
  bool stopped_ = false;
  bool timeout_set_ = false;
  std::uint64_t pumped_ = 0;
};

}  // namespace host::desktop
