#include "plugin/shell/track_advance.h"

#include "platform/window.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"
#include "sdk/player_operations.h"

namespace {

// The advance now running on this thread, if any. Everything runs on the
// player's one user-interface thread, and an advance never outlives the
// message that started it, so one record per thread serves.
struct AdvanceInProgress {
  bool running = false;
  bool nested_pass_ran = false;  // the hook ran a pass for the last next sent
  bool blocked_again = false;    // and that pass reached a blocked entry
};
thread_local AdvanceInProgress g_advance;

void PlayQueuedPosition(PluginState& state) {
  const sdk::PlayerClient player(state.hwndWinamp);
  int position = state.lists.songQueue.Dequeue();
  // The playlist may have shrunk since the position was queued.
  if (position >= 0 && position < player.ListLength()) player.SetPosition(position);
  player.Press(sdk::kButtonPlay);
}

// One pass's skip: the player's own next, straight to its procedure (the
// hook has already seen this advance). True when the entry reached is
// blocked; its name is then taken off the list unless blocks are permanent.
bool SkipOnce(PluginState& state, WNDPROC player_proc) {
  platform::CallWindowProc(player_proc, state.hwndWinamp, WM_COMMAND, sdk::kButtonNext, 0);
  const sdk::PlayerClient player(state.hwndWinamp);
  const char* name = player.FileName(player.ListPosition());
  if (name == nullptr || !state.lists.blockList.Contains(name)) return false;
  if (!state.lists.bPermBlock) state.lists.blockList.Remove(name);
  return true;
}

// The passes of one advance. Each pass after the first is started by a next
// sent to the main window again, through the hook and whatever is installed
// above it, as a nested advance; that pass only skips and reports back, and
// the outermost one sends the next of the following pass. So the player and
// every hook see the same messages as with passes nested inside each other,
// while the stack stays one pass deep however long the run of blocked
// entries. Every pass's play is sent after the last next.
void AdvanceSkippingBlocked(PluginState& state, WNDPROC player_proc, bool end_of_track) {
  if (g_advance.running) {
    g_advance.nested_pass_ran = true;
    g_advance.blocked_again = SkipOnce(state, player_proc);
    return;
  }
  const sdk::PlayerClient player(state.hwndWinamp);
  g_advance = AdvanceInProgress{.running = true};
  int passes = 1;
  bool blocked = SkipOnce(state, player_proc);
  // A run of blocked entries is at most one short of the playlist, or, with
  // shuffle and repeat, of twice the playlist (the end of one shuffled round
  // and the start of the next): past that every entry is blocked.
  const long max_nested = 2L * player.ListLength();
  // A track that ended and a next that stopped the player: the playlist is
  // over, as it would be without the plug-in; no further next gets past its
  // end. Play would start its last entry again, and again at each end.
  const auto playlist_over = [&] {
    return end_of_track && player.PlayStatus() == sdk::kStatusStopped;
  };
  for (long nested = 0; blocked && nested < max_nested && !playlist_over(); ++nested) {
    g_advance.nested_pass_ran = false;
    g_advance.blocked_again = false;
    player.Press(sdk::kButtonNext);
    // A next the hook passed on (the block list ran empty) is the player's
    // own: that pass sends no play, and the run ends there.
    if (!g_advance.nested_pass_ran) break;
    ++passes;
    blocked = g_advance.blocked_again;
  }
  g_advance = AdvanceInProgress{};
  if (playlist_over()) return;
  for (int i = 0; i < passes; ++i) player.Press(sdk::kButtonPlay);
}

// The player's own next, steps + 1 advances ahead; -1 where it would stop.
LRESULT PlayerEntryAfter(const PluginState& state, WNDPROC player_proc, long steps) {
  return platform::CallWindowProc(player_proc, state.hwndWinamp, WM_USER,
                                  static_cast<WPARAM>(steps), IPC_GET_NEXT_ENTRY);
}

// The entry the skipping of blocked entries would end at, on a copy of the
// block list, so that a one-time block is lifted in the copy only.
LRESULT FirstUnblockedAhead(const PluginState& state, WNDPROC player_proc) {
  const sdk::PlayerClient player(state.hwndWinamp);
  BlockList blocks = state.lists.blockList;
  // As many nested skips as the advance makes at most (AdvanceSkippingBlocked).
  const long max_nested = 2L * player.ListLength();
  LRESULT entry = -1;
  for (long steps = 0; steps <= max_nested; ++steps) {
    entry = PlayerEntryAfter(state, player_proc, steps);
    if (entry < 0) return -1;
    const char* name = player.FileName(static_cast<int>(entry));
    if (name == nullptr || !blocks.Contains(name)) return entry;
    if (!state.lists.bPermBlock) blocks.Remove(name);
  }
  return entry;
}

}  // namespace

bool AnswerWhatComesNext(PluginState& state, WNDPROC player_proc, WPARAM wparam, LPARAM lparam,
                         LRESULT* answer) {
  if (lparam != IPC_GET_NEXT_ENTRY || wparam != 0 || !state.access.bIsPluginEnabled) return false;
  const sdk::PlayerClient player(state.hwndWinamp);
  if (!state.lists.songQueue.Empty()) {
    const int front = *state.lists.songQueue.begin();
    // Outside the playlist nothing is selected, and play starts the current entry.
    *answer = front >= 0 && front < player.ListLength() ? front : player.ListPosition();
    return true;
  }
  if (!state.lists.blockList.Empty()) {
    *answer = FirstUnblockedAhead(state, player_proc);
    return true;
  }
  return false;
}

bool IsTrackAdvanceMessage(UINT msg, WPARAM wparam) {
  return msg == WM_WA_MPEG_EOF || (msg == WM_COMMAND && LowWord(wparam) == WINAMP_BUTTON5);
}

bool RunTrackAdvance(PluginState& state, WNDPROC player_proc, UINT msg, WPARAM, LPARAM) {
  if (!state.access.bIsPluginEnabled) return false;
  if (!state.lists.songQueue.Empty()) {
    PlayQueuedPosition(state);
    return true;
  }
  if (!state.lists.blockList.Empty()) {
    AdvanceSkippingBlocked(state, player_proc, msg == WM_WA_MPEG_EOF);
    return true;
  }
  return false;
}

bool TakeTrackAdvance(PluginState& state, WNDPROC player_proc, UINT msg, WPARAM wparam,
                      LPARAM lparam) {
  return IsTrackAdvanceMessage(msg, wparam) &&
         RunTrackAdvance(state, player_proc, msg, wparam, lparam);
}
