// The now-playing state: everything a remote's now-playing view shows, read
// in one go from the player and the plug-in's lists, and written as the
// elements of the status answer. The event streams push the same state.
//
// Thread: the player's (it asks the player's window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PluginState;

struct NowPlaying {
  const char* state = "stop";  // "play", "pause" or "stop"
  std::size_t position = 0;    // the current entry, from 0
  std::int64_t elapsed_ms = 0;
  std::int64_t length_ms = -1;  // -1 unknown
  int volume = 0;               // 0..100, as the volume command takes it
  bool muted = false;           // the volume is 0
  bool shuffle = false;
  bool repeat = false;
  std::size_t pl_length = 0;
  std::size_t queue_length = 0;
  std::size_t block_length = 0;
  // The address of the current entry's picture ("/?action=art&pos=N"), when
  // the player has one for it; empty otherwise (also while it is read: the
  // player's notice brings the next state with it).
  std::string art;
  bool operator==(const NowPlaying&) const = default;
};

// The state as it is now. REQUIRES: state.hwndWinamp is the player's window.
NowPlaying ReadNowPlaying(const PluginState& state);

// The player's volume (0..255) on the web's scale (0..100): the one the
// volume command, given it, would set again.
constexpr int PlayerToWebVolume(int player_volume) {
  const int web = (player_volume * 2 + 4) / 5;
  return web < 0 ? 0 : web > 100 ? 100 : web;
}

// Appends "<status>" with one element per field and "</status>", all on one
// line (no tab, no line break), as an event's data carries it; <art> only
// when there is one, its address escaped for XML.
void AppendStatusXml(std::string& out, const NowPlaying& now);
