// Tells a watcher (the window, the desktop bus) when the player changed,
// whoever changed it: a
// procedure installed over the player's main window passes every message on
// and, when the player's change notice (WM_PLAYER_CHANGED,
// sdk/change_notice.h) passes, calls on_change with its mask. The player
// sends one notice a loop round, so a burst of commands is seen once.
//
// Install it before the plug-ins start, so their hooks sit above it. Remove
// it after they stopped.
//
// Thread: the player's user-interface thread.
#pragma once

#include <functional>

#include "platform/types.h"

namespace sdk {

class ChangeWatch {
 public:
  // changes: the notice's mask of sdk::PlayerChange bits.
  using OnChange = std::function<void(WPARAM changes)>;

  // Installs the watch over main_window. on_change runs after the procedures
  // below the watch (the player's) have seen the notice.
  ChangeWatch(HWND main_window, OnChange on_change);
  // Puts the previous procedure back where the watch is still on top; where
  // something else was installed over it since, the watch stays in place and
  // only passes messages on from then on.
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

 private:
  OnChange on_change_;  // the procedure points at it
  HWND main_window_;
};

}  // namespace sdk
