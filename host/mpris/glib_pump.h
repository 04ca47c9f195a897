// Runs a GLib main context on the platform message loop, so GDBus's
// callbacks (method calls, name owner changes) arrive on the player's thread
// without a GLib main loop of their own.
//
// How: the pump owns the context for as long as it lives (acquired at once),
// prepares it and asks it which descriptors it waits on and for how long
// (g_main_context_prepare and _query), watches those descriptors with the
// loop and sets a loop timer for the timeout. When one becomes ready or the
// timer fires, it polls the descriptors without waiting, lets the context
// check and dispatch its ready sources, then prepares and asks again. The
// context's own wake-up descriptor is among those it names, so a source
// attached from another thread (GDBus's worker hands every incoming call
// over that way) wakes the loop too.
//
// Thread: the loop's thread, for everything. The context stays the caller's
// to own; the pump takes a reference.
#pragma once

#include <glib.h>

#include <vector>

#include "platform/message_loop.h"

namespace host::mpris {

class GlibPump {
 public:
  // REQUIRES: loop outlives the pump; no other thread iterates context.
  GlibPump(platform::MessageLoop& loop, GMainContext* context);
  ~GlibPump();
  GlibPump(const GlibPump&) = delete;
  GlibPump& operator=(const GlibPump&) = delete;

  GMainContext* context() const { return context_; }

  // Dispatches whatever of the context is ready now, then waits again as
  // above. What the descriptor watches and the timer call; callable at any
  // time on the loop's thread (after attaching a source, for example).
  void DispatchReady();

 private:
  void PrepareAndWatch();
  void WatchFds();

  platform::MessageLoop& loop_;
  GMainContext* context_;
  std::vector<GPollFD> fds_;  // what the context waits on, from the last query
  std::vector<int> watched_;  // descriptors watched with the loop
  gint max_priority_ = 0;
  platform::MessageLoop::TimerId timer_ = 0;
  bool dispatching_ = false;
};

}  // namespace host::mpris
