#include "plugin/commands/playback_commands.h"

#include "plugin/commands/position_parameter.h"

#include "platform/messages.h"
#include "platform/text.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/player_interface.h"

namespace {

constexpr const char* kVolumeInvalid = "Position Parameter Is Invalid";
constexpr int kNoRememberedVolume = -1;

void SetPlayerVolume(HWND player, int volume) {
  PlayerOp(player, IPC_SETVOLUME, static_cast<WPARAM>(static_cast<LPARAM>(volume)));
}

}  // namespace

void ButtonCommand::Execute(PluginState& state) {
  PlayerButton(state.hwndWinamp, button_);
  writer_.SendCurrentSongPage();
}

void PlayCommand::Execute(PluginState& state) {
  request_.szParam1 = ExtractBetween(request_.szAction, "&pos=", "&");
  if (!request_.szParam1.empty()) {
    int position = ReadNumber(request_.szParam1);
    if (IsValidPosition(state.hwndWinamp, position)) {
      PlayerOp(state.hwndWinamp, IPC_SETPLAYLISTPOS, static_cast<WPARAM>(position));
    }
  }
  PlayerButton(state.hwndWinamp, WINAMP_BUTTON2);
  writer_.SendCurrentSongPage();
}

void VolumeCommand::Execute(PluginState& state) {
  request_.szParam1 = ExtractBetween(request_.szAction, "&pos=", "&");
  request_.szParam2 = ExtractBetween(request_.szAction, "&type=", "&");
  const std::string& pos = request_.szParam1;
  const std::string& type = request_.szParam2;

  // A volume given as a number wins; the type is then not looked at.
  if (!pos.empty()) {
    int web_volume = ReadNumber(pos);
    if (web_volume < 0 || web_volume > kMaxWebVolume) {
      writer_.SendMessagePage(kVolumeInvalid);
      return;
    }
    SetPlayerVolume(state.hwndWinamp, WebToPlayerVolume(web_volume));
    writer_.SendCurrentSongPage();
    return;
  }
  if (type.empty()) {
    writer_.SendMessagePage(kPositionMissingText);
    return;
  }
  if (platform::EqualsNoCase(type, "mute")) {
    // -666 makes the player report its volume instead of setting one.
    state.rememberedVolume = static_cast<int>(PlayerOp(
        state.hwndWinamp, IPC_SETVOLUME,
        static_cast<WPARAM>(static_cast<LPARAM>(IPC_SETVOLUME_QUERY))));
    SetPlayerVolume(state.hwndWinamp, 0);
    writer_.SendCurrentSongPage();
    return;
  }
  // A mute at volume 0 remembers 0, which unmute cannot give back.
  if (platform::EqualsNoCase(type, "unmute") && state.rememberedVolume > 0) {
    SetPlayerVolume(state.hwndWinamp, state.rememberedVolume);
    state.rememberedVolume = kNoRememberedVolume;
    writer_.SendCurrentSongPage();
    return;
  }
  writer_.SendMessagePage(kVolumeInvalid);
}
