#include "plugin/render/status_page.h"

#include <string_view>

#include "plugin/render/page_builder.h"
#include "plugin/render/song_fields.h"
#include "plugin/render/text_format.h"
#include "plugin/settings/play_lists.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

const char* StateWord(LRESULT playing) {
  if (playing == sdk::kStatusPlaying) return "play";
  if (playing == sdk::kStatusPaused) return "pause";
  return "stop";
}

// One row of the HTML table or one XML element: its element name, what the
// table calls it, and its value as text.
struct Item {
  std::string_view name;
  std::string_view label;
  std::string value;
};

std::string Number(long long value) {
  std::string text;
  AppendNumber(text, static_cast<long>(value));
  return text;
}

std::string Unsigned(std::uint64_t value) { return std::to_string(value); }

// Every element in its order; adding one is adding a line here.
template <class Visit>
void ForEachItem(const NowPlaying& now, Visit&& visit) {
  visit(Item{"state", "State", now.state});
  visit(Item{"position", "Playlist Position", Number(now.position)});
  visit(Item{"elapsed_ms", "Elapsed (ms)", Number(now.elapsed_ms)});
  visit(Item{"length_ms", "Length (ms)", Number(now.length_ms)});
  visit(Item{"volume", "Volume", Number(now.volume)});
  visit(Item{"muted", "Muted", Number(now.muted ? 1 : 0)});
  visit(Item{"shuffle", "Shuffle", Number(now.shuffle ? 1 : 0)});
  visit(Item{"repeat", "Repeat", Number(now.repeat ? 1 : 0)});
  visit(Item{"pl_length", "Playlist Length", Number(now.pl_length)});
  visit(Item{"pl_generation", "Playlist Generation", Unsigned(now.pl_generation)});
  visit(Item{"queue_length", "Queue Length", Unsigned(now.queue_length)});
  visit(Item{"block_length", "Block List Length", Unsigned(now.block_length)});
  if (!now.art.empty()) visit(Item{"art", "Cover Art", now.art});
}

}  // namespace

NowPlaying ReadNowPlaying(const sdk::PlayerClient& questions, const PlayLists& lists,
                          bool mute_remembered) {
  NowPlaying now;
  now.state = StateWord(questions.Op(IPC_ISPLAYING));
  now.position = static_cast<int>(questions.Op(IPC_GETLISTPOS));
  now.elapsed_ms = questions.Op(IPC_GETOUTPUTTIME, 0);
  now.length_ms = questions.Op(IPC_GETOUTPUTTIME, 2);
  if (now.length_ms < 0) now.length_ms = -1;
  const int player_volume =
      static_cast<int>(questions.Op(IPC_SETVOLUME, static_cast<WPARAM>(IPC_SETVOLUME_QUERY)));
  now.volume = PlayerToWebVolume(player_volume);
  now.muted = mute_remembered && player_volume == 0;
  now.shuffle = questions.Op(IPC_GET_SHUFFLE) != 0;
  now.repeat = questions.Op(IPC_GET_REPEAT) != 0;
  now.pl_length = static_cast<int>(questions.Op(IPC_GETLISTLENGTH));
  now.pl_generation = static_cast<std::uint64_t>(questions.Op(IPC_GETPLAYLISTGENERATION));
  now.queue_length = lists.songQueue.Size();
  now.block_length = lists.blockList.Size();
  return now;
}

// Asking for the picture starts its read, so that it is at hand when a
// remote shows it; until then the state has no art, and the player's notice
// brings the next state when the read is done.
void AddArt(HWND player, NowPlaying& now) {
  if (now.pl_length <= 0) return;
  if (sdk::PlayerClient(player).Art(now.position).status == kArtReady) {
    now.art = "/?action=art&pos=" + std::to_string(now.position);
  }
}

NowPlaying ReadNowPlaying(HWND player, const PlayLists& lists, bool mute_remembered) {
  NowPlaying now = ReadNowPlaying(sdk::PlayerClient(player), lists, mute_remembered);
  AddArt(player, now);
  return now;
}

int& RememberedVolume() {
  // One player, one volume to give back.
  static int volume = kNoRememberedVolume;
  return volume;
}

NowPlaying ReadNowPlaying(const PluginState& state) {
  return ReadNowPlaying(state.hwndWinamp, state.lists, RememberedVolume() != kNoRememberedVolume);
}

void AppendStatusXml(std::string& out, const NowPlaying& now) {
  out.append("<status>");
  ForEachItem(now, [&](const Item& item) {
    out.append("<").append(item.name).append(">");
    AppendEscapedXml(out, item.value);
    out.append("</").append(item.name).append(">");
  });
  out.append("</status>");
}

void AppendNowPlayingXml(std::string& out, const NowPlaying& now, std::string_view indent) {
  ForEachItem(now, [&](const Item& item) {
    out.append(indent).append("<").append(item.name).append(">");
    AppendEscapedXml(out, item.value);
    out.append("</").append(item.name).append(">\n");
  });
}

void BuildStatusPage(PageBuilder& page, const NowPlaying& now) {
  page.AppendHeaders(PageStatus::kOk);
  if (!page.is_html()) {
    page.AppendXmlStart(false);
    page.Append("\t<now_playing>\n");
    AppendNowPlayingXml(page.buffer(), now);
    page.Append("\t</now_playing>\n");
    page.AppendXmlEnd(false, std::nullopt);
    return;
  }
  page.AppendHtmlHead("Quelvar: Status");
  page.Append("<body>\n\t<table id=\"status_table\">\n");
  ForEachItem(now, [&](const Item& item) {
    page.Append("\t\t<tr>\n\t\t\t<td id=\"StatusName\"><p id=\"status_title\">");
    page.Append(item.label);
    page.Append("</p></td>\n\t\t\t<td id=\"StatusValue\"><p id=\"");
    page.Append(item.name);
    page.Append("\">");
    page.AppendHtml(item.value);
    page.Append("</p></td>\n\t\t</tr>\n");
  });
  page.Append("\t</table>\n");
  page.AppendHtmlEnd();
}
