/*
 * Turns the transport and volume requests into calls on a PlayerClient made for the player window,
 * then answers through the writer. The player is told first and the page sent afterwards, so the
 * page can show the new state. Mute and unmute share RememberedVolume(), which outlives the single
 * request.
 */
#include "plugin/commands/playback_commands.h"

#include "plugin/commands/position_parameter.h"

#include "platform/text.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

// Answers a number outside 0..100, an unknown type, and an unmute with nothing to give back.
constexpr const char* kVolumeInvalid = "Position Parameter Is Invalid";

}  // namespace

void ButtonCommand::Execute(PluginState& state) {
  sdk::PlayerClient(state.hwndWinamp).Press(button_);
  writer_.SendCurrentSongPage();
}

void PlayCommand::Execute(PluginState& state) {
  const sdk::PlayerClient player(state.hwndWinamp);
  const std::string pos = ExtractBetween(request_.szAction, "&pos=", "&");
  if (!pos.empty()) {
    int position = ReadNumber(pos);
    if (IsValidPosition(state.hwndWinamp, position)) player.SetPosition(position);
  }
  // Pressed after the position is set, so that play starts the chosen entry.
  player.Press(sdk::kButtonPlay);
  writer_.SendCurrentSongPage();
}

void VolumeCommand::Execute(PluginState& state) {
  const sdk::PlayerClient player(state.hwndWinamp);
  const std::string pos = ExtractBetween(request_.szAction, "&pos=", "&");
  const std::string type = ExtractBetween(request_.szAction, "&type=", "&");

  // A volume given as a number wins; the type is then not looked at.
  if (!pos.empty()) {
    // Text without a number reads as 0, so "abc" passes the range check and silences the player.
    int web_volume = ReadNumber(pos);
    if (web_volume < 0 || web_volume > kMaxWebVolume) {
      writer_.SendMessagePage(kVolumeInvalid);
      return;
    }
    player.SetVolume(WebToPlayerVolume(web_volume));
    writer_.SendCurrentSongPage();
    return;
  }
  if (type.empty()) {
    writer_.SendMessagePage(kPositionMissingText);
    return;
  }
  if (platform::EqualsNoCase(type, "mute")) {
    // Must be read before the volume is set to 0, or the old level would be lost.
    RememberedVolume() = player.Volume();
    player.SetVolume(0);
    writer_.SendCurrentSongPage();
    return;
  }
  // A mute at volume 0 remembers 0, which unmute cannot give back.
  if (platform::EqualsNoCase(type, "unmute") && RememberedVolume() > 0) {
    player.SetVolume(RememberedVolume());
    // Forgetting the level makes a second unmute fall through to the refusal below.
    RememberedVolume() = VolumeCommand::kNoRememberedVolume;
    writer_.SendCurrentSongPage();
    return;
  }
  writer_.SendMessagePage(kVolumeInvalid);
}
