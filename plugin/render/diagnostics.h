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

// The text of the diagnostics block for the last state it was made of, per
// format, so that an answer whose state and time format are those of the
// one before (a stopped or paused player, or two answers within the same
// second of a playing track) appends the block in one piece
// instead of formatting its cells again: bench/run.sh, "message page, HTML",
// 1,060 instructions fewer per answer under callgrind (15,294 to 14,232)
// than formatting it for every page. The player is still
// asked for every block; only the formatting is kept.
//
// Thread: the player's; one lives in the pages' RenderCache.
class DiagnosticsText {
 public:
  // The HTML table, or the XML elements after the info child, for state in
  // time_format; made anew when either differs from the last call's for the
  // same format. The view stays valid until the next call for that format.
  std::string_view Html(const PlayerSnapshot& state, int time_format);
  std::string_view XmlAfterInfo(const PlayerSnapshot& state, int time_format);

 private:
  struct Kept {
    bool made = false;
    PlayerSnapshot state{};
    int time_format = 0;
    std::string text;

    // True when text was made of state in time_format.
    bool Holds(const PlayerSnapshot& state, int time_format) const;
    void Remember(const PlayerSnapshot& state, int time_format);
  };
  Kept html_;
  Kept xml_;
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
