#include "plugin/render/status_page.h"

#include "plugin/render/song_fields.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

void AppendElement(std::string& out, const char* name, long long value) {
  out.append("<").append(name).append(">");
  out.append(std::to_string(value));
  out.append("</").append(name).append(">");
}

}  // namespace

NowPlaying ReadNowPlaying(const PluginState& state) {
  const sdk::PlayerState player = sdk::PlayerClient(state.hwndWinamp).State();
  NowPlaying now;
  now.state = player.status == sdk::kStatusPlaying  ? "play"
              : player.status == sdk::kStatusPaused ? "pause"
                                                    : "stop";
  now.position = player.position;
  now.elapsed_ms = player.elapsed_ms;
  now.length_ms = player.track_ms;
  now.volume = PlayerToWebVolume(player.volume);
  now.muted = player.volume == 0;
  now.shuffle = player.shuffle;
  now.repeat = player.repeat;
  now.pl_length = player.length;
  now.queue_length = state.lists.songQueue.Size();
  now.block_length = state.lists.blockList.Size();
  // Asking starts the current picture's read, so that it is at hand when a
  // remote shows it.
  if (player.length > 0 &&
      sdk::PlayerClient(state.hwndWinamp).Art(static_cast<int>(player.position)).status ==
          kArtReady) {
    now.art = "/?action=art&pos=" + std::to_string(player.position);
  }
  return now;
}

void AppendStatusXml(std::string& out, const NowPlaying& now) {
  out.append("<status><state>").append(now.state).append("</state>");
  AppendElement(out, "position", static_cast<long long>(now.position));
  AppendElement(out, "elapsed_ms", now.elapsed_ms);
  AppendElement(out, "length_ms", now.length_ms);
  AppendElement(out, "volume", now.volume);
  AppendElement(out, "muted", now.muted ? 1 : 0);
  AppendElement(out, "shuffle", now.shuffle ? 1 : 0);
  AppendElement(out, "repeat", now.repeat ? 1 : 0);
  AppendElement(out, "pl_length", static_cast<long long>(now.pl_length));
  AppendElement(out, "queue_length", static_cast<long long>(now.queue_length));
  AppendElement(out, "block_length", static_cast<long long>(now.block_length));
  if (!now.art.empty()) {
    out.append("<art>");
    AppendEscapedXml(out, now.art);
    out.append("</art>");
  }
  out.append("</status>");
}
