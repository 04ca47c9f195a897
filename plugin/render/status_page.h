// The now-playing state: everything a now-playing view shows, in one small
// answer (the status command), read from the player and the lists at once.
// The same elements serve whatever else reports that state (a stream of
// changes), so they are read and written here alone.
//
// Thread: the player's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "sdk/player_client.h"

class PageBuilder;
struct PlayLists;
class PluginState;

struct NowPlaying {
  const char* state = "stop";  // "play", "pause" or "stop", as the diagnostics say
  int position = 0;            // the current playlist entry (0 on an empty playlist)
  std::int64_t elapsed_ms = 0;
  std::int64_t length_ms = -1;  // the playing (stopped: current) entry; -1 unknown
  int volume = 0;               // 0..100, the scale the volume command takes
  bool muted = false;           // a web mute stands: the volume is 0 and one is remembered
  bool shuffle = false;
  bool repeat = false;
  int pl_length = 0;
  std::uint64_t pl_generation = 0;  // changes whenever the playlist's entries change
  std::size_t queue_length = 0;
  std::size_t block_length = 0;
  // The current song's picture address; empty when it has none (and then no
  // element is written).
  std::string art;
  bool operator==(const NowPlaying&) const = default;
};

// The web volume (0..100) of a player volume (0..255): the smallest web
// volume that the volume command turns into at least that much, so a volume
// the remote set reads back as it was set (player 250 and 255 are 100).
constexpr int PlayerToWebVolume(int player_volume) {
  const int web = (2 * player_volume + 4) / 5;
  return web < 0 ? 0 : (web > 100 ? 100 : web);
}

// The player volume (0..255) a web mute saved for its unmute, or
// kNoRememberedVolume when no mute stands; written by the volume command
// alone, not a setting, not saved. It is kept here, beside the state that
// reports it, because both the status answer (a command) and the event
// streams (the server's feed) read it, and must read the same one to say
// the same "muted". Thread: the player's.
inline constexpr int kNoRememberedVolume = -1;
int& RememberedVolume();

// Asks the player (questions only) and reads the lists' lengths.
// mute_remembered: a web mute has saved a volume for its unmute.
NowPlaying ReadNowPlaying(const sdk::PlayerClient& questions, const PlayLists& lists,
                          bool mute_remembered);
// Also the current song's picture address, when the player has it read.
NowPlaying ReadNowPlaying(HWND player, const PlayLists& lists, bool mute_remembered);
// The state as every remote gets it, from the status answer and from the
// event streams alike: the player and lists of state, muted by
// RememberedVolume().
NowPlaying ReadNowPlaying(const PluginState& state);

// One element each, a line each ("\t\t<state>play</state>\n" ...), in the
// order of NowPlaying's fields; art only when there is one. indent: the tabs
// before each line.
void AppendNowPlayingXml(std::string& out, const NowPlaying& now, std::string_view indent = "\t\t");

// The same elements on one line inside <status> (no tab, no line break), as
// an event's data carries them.
void AppendStatusXml(std::string& out, const NowPlaying& now);

// The status page: in HTML a table of a row per element (its name and its
// value) under "Quelvar: Status"; in XML a <now_playing> element holding the
// elements above; either closed by the diagnostics block like every page.
void BuildStatusPage(PageBuilder& page, const NowPlaying& now);
