/*
 * Reads the request parameters, checks them, and only then acts on the player or asks the writer
 * for a page. Each path through a command sends one answer and ends there. Remove leaves its
 * checking and refusals to ReadRequiredPosition, while current does its own because its position
 * is optional.
 */
#include "plugin/commands/playlist_commands.h"

#include <string>

#include "platform/text.h"
#include "platform/window.h"
#include "plugin/commands/load_name.h"
#include "plugin/commands/position_parameter.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

constexpr const char* kRemovedFormat = "Song id %d removed from playlist";
constexpr const char* kPlaylistCleared = "Playlist Cleared";
constexpr const char* kLoadParametersInvalid =
    "File Name and/or Type Parameters Missing or Invalid";
constexpr const char* kLoadNameMissing =
    "File Name Does Not Exist or Unacceptable Permissions to Access";
constexpr const char* kPlaylistLoaded = "Playlist Loaded (Assuming Correct File Name)";
constexpr const char* kSongLoaded = "Song Loaded (Assuming Correct File Name)";
constexpr const char* kInvalidType = "Invalid Type Parameter";

// "Song id %d removed from playlist" with the position put in.
std::string RemovedText(int position) {
  // The replace below relies on the text holding "%d"; without it find returns npos and replace
  // throws.
  std::string text = kRemovedFormat;
  text.replace(text.find("%d"), 2, std::to_string(position));
  return text;
}

}  // namespace

// Text without a number counts as position 0, so "pos=x" shows the first entry of a playlist that
// has one.
void CurrentCommand::Execute(PluginState& state) {
  const std::string pos = ExtractBetween(request_.szAction, "&pos=", "&");
  if (pos.empty()) {
    writer_.SendCurrentSongPage();
    return;
  }
  int position = ReadNumber(pos);
  if (IsValidPosition(state.hwndWinamp, position)) {
    writer_.SendIndexedSongPage(position);
  } else {
    writer_.SendMessagePage(kOutsidePlaylistText);
  }
}

void PlaylistCommand::Execute(PluginState&) {
  const std::string offset = ExtractBetween(request_.szAction, "&offset=", "&");
  const std::string limit = ExtractBetween(request_.szAction, "&limit=", "&");
  // Both numbers go on without a range check here, negative ones included.
  writer_.SendPlaylistPage(ReadNumber(offset), ReadNumber(limit));
}

void RemoveCommand::Execute(PluginState& state) {
  const std::optional<int> position = ReadRequiredPosition(request_, writer_, state.hwndWinamp);
  // The refusal has already been sent, so sending anything here would answer twice.
  if (!position) return;
  // The position was checked against the playlist, so it is not negative and the cast keeps its
  // value.
  sdk::PlayerClient(state.hwndWinamp).Delete(static_cast<std::size_t>(*position));
  writer_.SendMessagePage(RemovedText(*position));
}

void ClearPlaylistCommand::Execute(PluginState& state) {
  sdk::PlayerClient(state.hwndWinamp).Clear();
  writer_.SendMessagePage(kPlaylistCleared);
}

// All checks on the name come before the first player call, so a missing file given with type
// "playlist" does not empty the playlist.
void LoadCommand::Execute(PluginState& state) {
  const std::string filename = ExtractBetween(request_.szAction, "&filename=", "&");
  const std::string type = ExtractBetween(request_.szAction, "&type=", "&");
  // Measures the name as sent, where an encoded space counts as three characters.
  if (filename.empty() || filename.size() > kMaxLoadNameLength || type.empty()) {
    writer_.SendMessagePage(kLoadParametersInvalid);
    return;
  }
  const std::string name = ResolveLoadName(filename);
  // Existence first: a missing file is reported whatever the type says.
  if (name.empty()) {
    writer_.SendMessagePage(kLoadNameMissing);
    return;
  }
  if (platform::EqualsNoCase(type, "playlist")) {
    const sdk::PlayerClient player(state.hwndWinamp);
    // Clearing has to come first, or it would take the new entry away as well.
    player.Clear();
    player.Add(name);
    writer_.SendMessagePage(kPlaylistLoaded);
  } else if (platform::EqualsNoCase(type, "song")) {
    sdk::PlayerClient(state.hwndWinamp).Add(name);
    writer_.SendMessagePage(kSongLoaded);
  } else {
    // An unknown type is found only here, after the name was resolved, and the player has not been
    // touched.
    writer_.SendMessagePage(kInvalidType);
  }
}
