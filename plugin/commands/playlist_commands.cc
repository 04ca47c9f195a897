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
#include "plugin/shell/player_interface.h"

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
  request_.szParam1 = ExtractBetween(request_.szAction, "&pos=", "&");
  if (request_.szParam1.empty()) {
    writer_.SendCurrentSongPage();
    return;
  }
  int position = ReadNumber(request_.szParam1);
  if (IsValidPosition(state.hwndWinamp, position)) {
    writer_.SendIndexedSongPage(position);
  } else {
    writer_.SendMessagePage(kOutsidePlaylistText);
  }
}

void PlaylistCommand::Execute(PluginState&) {
  request_.szParam1 = ExtractBetween(request_.szAction, "&offset=", "&");
  request_.szParam2 = ExtractBetween(request_.szAction, "&limit=", "&");
  writer_.SendPlaylistPage(ReadNumber(request_.szParam1), ReadNumber(request_.szParam2));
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
  request_.szParam1 = ExtractBetween(request_.szAction, "&filename=", "&");
  request_.szParam2 = ExtractBetween(request_.szAction, "&type=", "&");
  const std::string& type = request_.szParam2;
  if (request_.szParam1.empty() || request_.szParam1.size() > kMaxLoadNameLength || type.empty()) {
    writer_.SendMessagePage(kLoadParametersInvalid);
    return;
  }
  std::string name = DecodeLoadName(request_.szParam1);
  // Existence first: a missing file is reported whatever the type says.
  if (!IsLoadableName(name)) {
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
