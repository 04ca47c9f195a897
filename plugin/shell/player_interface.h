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
