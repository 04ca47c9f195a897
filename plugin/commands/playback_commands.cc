/*
 * Sends playback and volume commands to the player's window and answers with the current song
 * page, or with a message page when a volume request cannot be used. Button commands share one
 * handler, while play may first move the playlist position. Mute and unmute are separate requests,
 * linked by a remembered volume that outlives their handlers.
 */
#include "plugin/commands/playback_commands.h"

#include "plugin/commands/position_parameter.h"

#include "platform/messages.h"
#include "platform/text.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/player/player_interface.h"

namespace {

constexpr const char* kVolumeInvalid = "Position Parameter Is Invalid";

void SetPlayerVolume(HWND player, int volume) {
  PlayerOp(player, IPC_SETVOLUME, static_cast<WPARAM>(static_cast<LPARAM>(volume)));
}

}  // namespace

void ButtonCommand::Execute(PluginState& state) {
  PlayerButton(state.hwndWinamp, button_);
  writer_.SendCurrentSongPage();
}

void PlayCommand::Execute(PluginState& state) {
  const std::string pos = ExtractBetween(request_.szAction, "&pos=", "&");
  if (!pos.empty()) {
    int position = ReadNumber(pos);
    // A position that fails the check is dropped without an error, and play is still pressed.
    if (IsValidPosition(state.hwndWinamp, position)) {
      PlayerOp(state.hwndWinamp, IPC_SETPLAYLISTPOS, static_cast<WPARAM>(position));
    }
  }
  PlayerButton(state.hwndWinamp, WINAMP_BUTTON2);
  writer_.SendCurrentSongPage();
}

void VolumeCommand::Execute(PluginState& state) {
  const std::string pos = ExtractBetween(request_.szAction, "&pos=", "&");
  const std::string type = ExtractBetween(request_.szAction, "&type=", "&");

  // A volume given as a number wins; the type is then not looked at.
  if (!pos.empty()) {
    int web_volume = ReadNumber(pos);
    if (web_volume < 0 || web_volume > kMaxWebVolume) {
      writer_.SendMessagePage(kVolumeInvalid);
      return;
    }
    // Web volumes use their own scale, up to kMaxWebVolume, and are converted only after the range
    // check.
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
    RememberedVolume() = static_cast<int>(PlayerOp(
        state.hwndWinamp, IPC_SETVOLUME,
        static_cast<WPARAM>(static_cast<LPARAM>(IPC_SETVOLUME_QUERY))));
    // The query above must come first, since the old level can no longer be read once 0 is set.
    SetPlayerVolume(state.hwndWinamp, 0);
    writer_.SendCurrentSongPage();
    return;
  }
  // A mute at volume 0 remembers 0, which unmute cannot give back.
  if (platform::EqualsNoCase(type, "unmute") && RememberedVolume() > 0) {
    // This value came from the player, so it needs no conversion: a mute at 200 stores 200, and
    // unmute sends 200 back.
    SetPlayerVolume(state.hwndWinamp, RememberedVolume());
    RememberedVolume() = VolumeCommand::kNoRememberedVolume;
    writer_.SendCurrentSongPage();
    return;
  }
  // Reached by an unknown type, and by unmute when no level above 0 is remembered.
  writer_.SendMessagePage(kVolumeInvalid);
}

// Returns a reference so that mute, unmute and the test fixture write the same variable.
int& RememberedVolume() {
  // The volume commands' own memory: one player, one volume to give back.
  static int volume = VolumeCommand::kNoRememberedVolume;
  return volume;
}
