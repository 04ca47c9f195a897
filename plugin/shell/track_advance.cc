#include "plugin/shell/track_advance.h"

#include "platform/messages.h"
#include "platform/window.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/player_interface.h"

namespace {

// Nested skips of the outermost advance now running. Everything runs on the
// player's one user-interface thread, and an advance never outlives the
// message that started it, so one counter per thread serves.
thread_local int g_skip_depth = 0;

class SkipDepthGuard {
 public:
  SkipDepthGuard() { ++g_skip_depth; }
  ~SkipDepthGuard() { --g_skip_depth; }
  SkipDepthGuard(const SkipDepthGuard&) = delete;
  SkipDepthGuard& operator=(const SkipDepthGuard&) = delete;
};

void PlayQueuedPosition(PluginState& state) {
  int position = state.songQueue.Dequeue();
  // The playlist may have shrunk since the position was queued.
  if (position >= 0 && position < PlayerListLength(state.hwndWinamp)) {
    PlayerOp(state.hwndWinamp, IPC_SETPLAYLISTPOS, static_cast<WPARAM>(position));
  }
  PlayerButton(state.hwndWinamp, WINAMP_BUTTON2);
}

void AdvanceSkippingBlocked(PluginState& state) {
  // The player's own next, straight to its procedure: the hook has already
  // seen this advance.
  platform::CallWindowProc(state.pfnOldWndProc, state.hwndWinamp, WM_COMMAND, WINAMP_BUTTON5, 0);
  int position = PlayerListPosition(state.hwndWinamp);
  const char* name = PlayerFileName(state.hwndWinamp, position);
  if (name != nullptr && state.blockList.Contains(name)) {
    if (!state.bPermBlock) state.blockList.Remove(name);
    if (g_skip_depth < PlayerListLength(state.hwndWinamp)) {
      SkipDepthGuard nested;
      // Through the hook again: the nested pass advances from the entry the
      // player has just moved to.
      PlayerButton(state.hwndWinamp, WINAMP_BUTTON5);
    }
  }
  PlayerButton(state.hwndWinamp, WINAMP_BUTTON2);
}

}  // namespace

bool IsTrackAdvanceMessage(UINT msg, WPARAM wparam) {
  return msg == WM_WA_MPEG_EOF || (msg == WM_COMMAND && LowWord(wparam) == WINAMP_BUTTON5);
}

bool RunTrackAdvance(PluginState& state, UINT, WPARAM, LPARAM) {
  if (!state.bIsPluginEnabled) return false;
  if (!state.songQueue.Empty()) {
    PlayQueuedPosition(state);
    return true;
  }
  if (!state.blockList.Empty()) {
    AdvanceSkippingBlocked(state);
    return true;
  }
  return false;
}
