// The diagnostics block that closes every page: the player's state at the
// moment of the answer (status, elapsed time, shuffle, repeat, playlist
// length), asked of the player anew for each page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "sdk/player_client.h"

class PageBuilder;

struct PlayerSnapshot {
  const char* status;  // "play", "pause" or "stop"
  long elapsed_ms;
  int shuffle;  // 0 or 1
  int repeat;   // 0 or 1
  int list_length;
};

// Asks the player, in this order: playing state, output time, shuffle, repeat,
// playlist length.
PlayerSnapshot ReadPlayerSnapshot(HWND player);
PlayerSnapshot ReadPlayerSnapshot(const sdk::PlayerClient& questions);

// The elapsed time as the time-format setting shows it: 1 gives whole
// seconds ("125"); 0, and any other value a hand-edited settings file may
// hold, gives minutes and seconds ("2:05"), the default form.
void AppendElapsed(std::string& out, long elapsed_ms, int time_format);

// The HTML diagnostics table.
void AppendDiagnosticsHtml(PageBuilder& page);
// The XML diagnostics element; message pages pass their text as info, which
// is escaped for XML (a fixed sentence is unchanged by that).
void AppendDiagnosticsXml(PageBuilder& page, std::optional<std::string_view> info);
