// The player's change notice: what changed in the player, whoever changed it
// (a plug-in, the player's window, the player itself at the end of a track
// or when its workers bring tags or entries in).
//
// The player collects its changes during one round of its message loop and
// announces them once: at the first change it posts itself a message, and
// when the loop delivers it the player sends WM_PLAYER_CHANGED to its own
// main window, wParam the mask of everything that changed since, lParam 0.
// Sent through the window, the notice passes every procedure installed over
// it (plug-ins' hooks, the window's watch) on its way down to the player,
// which ignores it. A procedure over the window must pass it on
// (CallWindowProc) like any message it does not handle; its answer is not
// looked at. A change made while the notice is passing (a hook that answers
// it by changing the player) comes in the next one.
//
// Questions change nothing and bring no notice. Thread: the player's
// user-interface thread, like every message to its window.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

// In the application range, clear of the numbers the player keeps for its
// own messages (WM_APP + 1 to WM_APP + 15).
constexpr UINT WM_PLAYER_CHANGED = WM_APP + 0x10;

namespace sdk {

// The bits of WM_PLAYER_CHANGED's wParam.
enum PlayerChange : WPARAM {
  // Playing, paused or stopped; which entry plays; the time moved by a seek.
  kChangedTransport = 1u << 0,
  // Entries added, deleted or cleared.
  kChangedPlaylist = 1u << 1,
  // Another entry is the current one.
  kChangedPosition = 1u << 2,
  kChangedVolume = 1u << 3,
  // Shuffle or repeat turned on or off.
  kChangedToggles = 1u << 4,
  // Tags or lengths of entries were read.
  kChangedTags = 1u << 5,
  // Pictures of entries were read (IPC_GET_ART answers them now).
  kChangedArt = 1u << 6,
};

}  // namespace sdk
