// The player's questions for one page, by the fastest way that is still the
// player's interface. A playlist page asks tens of thousands of them, and a
// trip through the window and the plug-in's own hook over it costs as much
// as the answer; so while the window's procedure is that hook, which passes
// every player operation on untouched, they are asked of the procedure below
// it directly. Anything else over the window (another plug-in's hook) gets
// them sent through the window as usual (PlayerClient::Op).
//
// Checked when made: the procedures must not change while it is in use, so
// make one per page. Questions only: a command sent past the hooks would hide
// it from them. Thread: the player's user-interface thread.
#pragma once

#include "platform/window.h"
#include "sdk/player_client.h"
#include "sdk/player_operations.h"

namespace sdk {

class PlayerQuestions {
 public:
  // hook: the plug-in's procedure over player while it is installed (else
  // null); below: the procedure it passes messages on to.
  PlayerQuestions(HWND player, WNDPROC hook, WNDPROC below)
      : player_(player),
        direct_(hook != nullptr && below != nullptr && platform::GetWindowProc(player) == hook
                    ? below
                    : nullptr) {}

  // Inline: the page's loops call it for every field of every song.
  LRESULT Op(LPARAM operation, WPARAM argument = 0) const {
    return direct_ != nullptr ? direct_(player_.window(), WM_USER, argument, operation)
                              : player_.Op(operation, argument);
  }
  // As PlayerClient::FileName.
  const char* FileName(int index) const {
    return reinterpret_cast<const char*>(Op(IPC_GETPLAYLISTFILE, static_cast<WPARAM>(index)));
  }
  bool direct() const { return direct_ != nullptr; }

 private:
  PlayerClient player_;
  WNDPROC direct_;
};

}  // namespace sdk
