#include "plugin/render/status_page.h"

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
  out.append("</status>");
}
