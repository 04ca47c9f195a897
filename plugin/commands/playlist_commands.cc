#include "plugin/commands/playlist_commands.h"

#include <string>

#include "platform/messages.h"
#include "platform/text.h"
#include "platform/window.h"
#include "plugin/commands/load_name.h"
#include "plugin/commands/position_parameter.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/player/player_interface.h"

namespace {

constexpr const char* kRemovedFormat = "Song id %d removed from playlist";
constexpr const char* kPlaylistCleared = "Playlist Cleared";
constexpr const char* kLoadParametersInvalid = "File Name and/or Type Parameters Missing or Invalid";
constexpr const char* kLoadNameMissing =
    "File Name Does Not Exist or Unacceptable Permissions to Access";
constexpr const char* kPlaylistLoaded = "Playlist Loaded (Assuming Correct File Name)";
constexpr const char* kSongLoaded = "Song Loaded (Assuming Correct File Name)";
constexpr const char* kInvalidType = "Invalid Type Parameter";

// "Song id %d removed from playlist" with the position put in.
std::string RemovedText(int position) {
  std::string text = kRemovedFormat;
  text.replace(text.find("%d"), 2, std::to_string(position));
  return text;
}

// Adds a song or a playlist file to the end of the player's playlist.
void HandToPlayer(HWND player, const std::string& name) {
  COPYDATASTRUCT copy{IPC_PLAYFILE, static_cast<std::uint32_t>(name.size() + 1), name.c_str()};
  platform::SendMessage(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

}  // namespace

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
  writer_.SendPlaylistPage(ReadNumber(offset), ReadNumber(limit));
}

void RemoveCommand::Execute(PluginState& state) {
  const std::optional<int> position = ReadRequiredPosition(request_, writer_, state.hwndWinamp);
  if (!position) return;
  // The playlist editor takes the operation in wParam and the index in lParam.
  HWND editor = reinterpret_cast<HWND>(PlayerOp(state.hwndWinamp, IPC_GETWND, IPC_GETWND_PE));
  platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, *position);
  writer_.SendMessagePage(RemovedText(*position));
}

void ClearPlaylistCommand::Execute(PluginState& state) {
  PlayerOp(state.hwndWinamp, IPC_DELETE);
  writer_.SendMessagePage(kPlaylistCleared);
}

void LoadCommand::Execute(PluginState& state) {
  const std::string filename = ExtractBetween(request_.szAction, "&filename=", "&");
  const std::string type = ExtractBetween(request_.szAction, "&type=", "&");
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
    PlayerOp(state.hwndWinamp, IPC_DELETE);
    HandToPlayer(state.hwndWinamp, name);
    writer_.SendMessagePage(kPlaylistLoaded);
  } else if (platform::EqualsNoCase(type, "song")) {
    HandToPlayer(state.hwndWinamp, name);
    writer_.SendMessagePage(kSongLoaded);
  } else {
    writer_.SendMessagePage(kInvalidType);
  }
}
