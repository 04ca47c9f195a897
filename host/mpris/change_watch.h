// Calls back when the player's change notice (WM_PLAYER_CHANGED,
// sdk/change_notice.h) passes its main window: a procedure installed over the
// window passes every message on and, after the procedures below it have seen
// the notice, calls on_change with its mask.
//
// Install it before the plug-ins start, so their hooks sit above it, and
// remove it after they stopped. Where something was installed over it since,
// the destructor leaves the procedure in place, only passing messages on.
//
// Thread: the player's user-interface thread.
#pragma once

#include <functional>

#include "platform/types.h"

namespace host::mpris {

class ChangeWatch {
 public:
  using OnChange = std::function<void(WPARAM changes)>;

  ChangeWatch(HWND main_window, OnChange on_change);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

 private:
  OnChange on_change_;
  HWND main_window_;
};

}  // namespace host::mpris
