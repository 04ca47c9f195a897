// Tells the front end when the player changed, whoever changed it: a
// procedure installed over the player's main window and its playlist-editor
// window passes every message on and, after a message that can change what
// the window shows (a button, an added file, a new position, volume or time,
// a cleared playlist, the end of a track, a deleted entry, tags or entries
// that the player's workers brought in), calls on_change.
// Questions (the many a song page asks) pass without it.
//
// Install it before the plug-ins start, so their hooks sit above it and what
// they send reaches the player through it. Remove it after they stopped.
//
// Thread: the player's user-interface thread.
#pragma once

#include <functional>

#include "platform/types.h"

namespace host::desktop {

class PlayerWatch {
 public:
  // Installs the watch over main_window and the editor window it names
  // (IPC_GETWND). on_change runs after the player has handled the message.
  PlayerWatch(HWND main_window, std::function<void()> on_change);
  // Puts the previous procedures back where the watch is still on top;
  // where something else was installed over it since, the watch stays in
  // place and only passes messages on from then on.
  ~PlayerWatch();
  PlayerWatch(const PlayerWatch&) = delete;
  PlayerWatch& operator=(const PlayerWatch&) = delete;

  // Whether msg to the main window can change what the front end shows.
  static bool ChangesPlayer(UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  std::function<void()> on_change_;  // the procedures point at it
  HWND main_window_;
  HWND editor_window_;
};

}  // namespace host::desktop
