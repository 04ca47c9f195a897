// Track advance: what happens when the playing track ends or the player is
// told to go to the next track, while the plug-in's hook sits on the player's
// main window. The song queue is played first, then blocked songs are skipped.
#pragma once

#include "platform/types.h"

class PluginState;

// True for the two messages that mean "advance": the end-of-track notice and
// WM_COMMAND with the next button in the low 16 bits of wParam.
bool IsTrackAdvanceMessage(UINT msg, WPARAM wparam);

// Runs the track advance for one such message. Returns true when it took the
// message (the player must not see it); false to pass it to the player.
// REQUIRES: state.pfnOldWndProc is the player's procedure.
bool RunTrackAdvance(PluginState& state, UINT msg, WPARAM wparam, LPARAM lparam);
