// Placeholder until the queue and block list take part: every advance goes to
// the player unchanged.
#include "plugin/shell/track_advance.h"

#include "platform/messages.h"

bool IsTrackAdvanceMessage(UINT msg, WPARAM wparam) {
  return msg == WM_WA_MPEG_EOF || (msg == WM_COMMAND && LowWord(wparam) == WINAMP_BUTTON5);
}

bool RunTrackAdvance(PluginState&, UINT, WPARAM, LPARAM) { return false; }
