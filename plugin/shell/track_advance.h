// Track advance: what happens when the playing track ends or the player is
// told to go to the next track, while the plug-in's hook sits on the player's
// main window. The song queue is played first, then blocked songs are skipped.
//
// While the plug-in is enabled:
//  - a non-empty song queue: its front position is taken off, selected when it
//    lies inside the playlist (nothing is selected otherwise), and played; the
//    block list is not consulted;
//  - else a non-empty block list: the player advances by its own next command
//    (the end-of-track notice reaches it as that command, never as itself),
//    and when the entry it reached is blocked (file name, any letter case) the
//    name is taken off the list unless bPermBlock is set and the next command
//    is sent to the main window again, so the whole advance runs once more,
//    nested, for the following entry. Every pass ends by sending play,
//    except after the end of a track when a next left the player stopped
//    (the last entry ended, without repeat): the playlist is then over, as
//    without the plug-in, so the skipping ends there and nothing is played,
//    where play would start the last entry again at every end.
// Otherwise the message goes to the player unchanged.
//
// A run of blocked entries ends at the first entry that is not blocked. With
// bPermBlock on and every entry blocked that never comes, so the skipping
// stops after twice as many nested skips as the playlist has entries (a run
// can be that long with shuffle and repeat, across two shuffled rounds) and
// plays the entry it reached, blocked or not. Play thus reaches the player
// once per pass, after the last next. The passes are not nested on the
// stack: each nested next still goes to the main window, through every hook,
// but the outermost advance sends it, so no run of blocked entries, however
// long, can exhaust the stack.
//
// Runs on the player's user-interface thread only (the advance in progress
// is kept per thread).
#pragma once

#include "platform/types.h"

class PluginState;

// True for the two messages that mean "advance": the end-of-track notice and
// WM_COMMAND with the next button in the low 16 bits of wParam.
bool IsTrackAdvanceMessage(UINT msg, WPARAM wparam);

// Runs the track advance for one such message. Returns true when it took the
// message (the player must not see it); false to pass it to the player.
// REQUIRES: player_proc is the player's procedure and the hook that calls
// this is installed over state.hwndWinamp.
bool RunTrackAdvance(PluginState& state, WNDPROC player_proc, UINT msg, WPARAM wparam,
                     LPARAM lparam);

// Both: the track advance of a message that means "advance", false for any
// other. The route the server's hook takes (ServerRoutes::track_advance).
bool TakeTrackAdvance(PluginState& state, WNDPROC player_proc, UINT msg, WPARAM wparam,
                      LPARAM lparam);

// What comes next (IPC_GET_NEXT_ENTRY with wParam 0, asked ahead of the end
// of a track): the entry the track advance above would play when the playing
// track ends, found without changing anything (the queue keeps its front, no
// block is lifted, the player does not move). While the plug-in is enabled:
// the queue's front when it lies inside the playlist, else the current entry
// (play starts it again); with an empty queue and a non-empty block list,
// the first entry the player's own next reaches, step by step (its answer to
// the same question with wParam the steps, asked below the hook), that is
// not blocked, a one-time block counting once; -1 when the player's next
// would end the playlist first. Otherwise, and for any other message, false:
// the player answers. The route the server's hook takes
// (ServerRoutes::what_comes_next).
bool AnswerWhatComesNext(PluginState& state, WNDPROC player_proc, WPARAM wparam, LPARAM lparam,
                         LRESULT* answer);
