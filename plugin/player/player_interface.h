// The player operations the plug-in uses, as calls. The plug-in reaches the
// player only by these messages to its main window, on the player's thread.
#pragma once

#include "platform/messages.h"
#include "platform/window.h"

// WM_USER with the operation in lParam and its argument in wParam.
inline LRESULT PlayerOp(HWND player, LPARAM operation, WPARAM argument = 0) {
  return platform::SendMessage(player, WM_USER, argument, operation);
}

// A WM_COMMAND button (previous, play, pause, stop, next, repeat, shuffle).
inline LRESULT PlayerButton(HWND player, WPARAM command) {
  return platform::SendMessage(player, WM_COMMAND, command, 0);
}

// The file name of playlist entry index, or null outside the playlist. The
// text belongs to the player and stays valid until the playlist changes.
inline const char* PlayerFileName(HWND player, int index) {
  return reinterpret_cast<const char*>(
      PlayerOp(player, IPC_GETPLAYLISTFILE, static_cast<WPARAM>(index)));
}

inline int PlayerListLength(HWND player) {
  return static_cast<int>(PlayerOp(player, IPC_GETLISTLENGTH));
}

inline int PlayerListPosition(HWND player) {
  return static_cast<int>(PlayerOp(player, IPC_GETLISTPOS));
}

// The player's questions for one page. A playlist page asks tens of
// thousands of them, and a trip through the window and the plug-in's own
// hook over it costs as much as the answer; so while the window's procedure
// is that hook, which passes every player operation on untouched, they are
// asked of the procedure below it directly. Anything else over the window
// (another plug-in's hook) gets them sent through the window as usual.
// Checked when made: the procedures do not change while a page is written.
class PlayerQuestions {
 public:
  // hook: the plug-in's procedure over player while it is installed (else
  // null); below: the procedure it passes messages on to.
  PlayerQuestions(HWND player, WNDPROC hook, WNDPROC below)
      : player_(player),
        direct_(hook != nullptr && below != nullptr && platform::GetWindowProc(player) == hook
                    ? below
                    : nullptr) {}

  LRESULT Op(LPARAM operation, WPARAM argument = 0) const {
    return direct_ != nullptr ? direct_(player_, WM_USER, argument, operation)
                              : PlayerOp(player_, operation, argument);
  }
  // As PlayerFileName.
  const char* FileName(int index) const {
    return reinterpret_cast<const char*>(Op(IPC_GETPLAYLISTFILE, static_cast<WPARAM>(index)));
  }
  bool direct() const { return direct_ != nullptr; }

 private:
  HWND player_;
  WNDPROC direct_;
};
