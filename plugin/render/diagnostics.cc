#include "plugin/render/diagnostics.h"

#include "plugin/render/page_builder.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/player_interface.h"

namespace {

constexpr LRESULT kPlaying = 1;
constexpr LRESULT kPaused = 3;
constexpr int kTimeFormatSeconds = 1;

const char* StatusWord(LRESULT playing) {
  if (playing == kPlaying) return "play";
  if (playing == kPaused) return "pause";
  return "stop";
}

}  // namespace

PlayerSnapshot ReadPlayerSnapshot(HWND player) {
  PlayerSnapshot state;
  state.status = StatusWord(PlayerOp(player, IPC_ISPLAYING));
  state.elapsed_ms = static_cast<long>(PlayerOp(player, IPC_GETOUTPUTTIME));
  state.shuffle = PlayerOp(player, IPC_GET_SHUFFLE) != 0 ? 1 : 0;
  state.repeat = PlayerOp(player, IPC_GET_REPEAT) != 0 ? 1 : 0;
  state.list_length = PlayerListLength(player);
  return state;
}

void AppendElapsed(std::string& out, long elapsed_ms, int time_format) {
  if (time_format == kTimeFormatSeconds) {
    AppendFormat(out, "%d", {elapsed_ms / 1000});
  } else {
    AppendFormat(out, "%0d:%02d", {elapsed_ms / 60000, (elapsed_ms % 60000) / 1000});
  }
}

void AppendDiagnosticsHtml(PageBuilder& page) {
  PlayerSnapshot state = ReadPlayerSnapshot(page.player());
  std::string elapsed;
  AppendElapsed(elapsed, state.elapsed_ms, page.owner().nTimeFormat);

  constexpr const char* kTextCell =
      "\t\t\t<td id=\"Diagnostic\"><p id=\"%s\">%s</p><p id=\"%s\">%s</p></td>\n";
  constexpr const char* kNumberCell =
      "\t\t\t<td id=\"Diagnostic\"><p id=\"%s\">%s</p><p id=\"%s\">%d</p></td>\n";
  page.Append("\t<table id=\"diagnostics_table\">\n");
  page.Append("\t\t<tr>\n");
  page.Format("\t\t\t<td id=\"DiagnosticsHeader\" colspan=\"5\"><p id=\"%s\">%s</p></td>\n",
              {"diagnostics", "Diagnostics"});
  page.Append("\t\t</tr>\n");
  page.Append("\t\t<tr>\n");
  page.Format(kTextCell, {"diag_title", "Status", "diag_element", state.status});
  page.Format(kTextCell, {"diag_title", "Time Elapsed", "diag_element", elapsed});
  page.Format(kNumberCell, {"diag_title", "Shuffle", "diag_element", state.shuffle});
  page.Format(kNumberCell, {"diag_title", "Repeat", "diag_element", state.repeat});
  page.Format(kNumberCell, {"diag_title", "Playlist Length", "diag_element", state.list_length});
  page.Append("\t\t</tr>\n");
  page.Append("\t</table>\n");
}

void AppendDiagnosticsXml(PageBuilder& page, std::optional<std::string_view> info) {
  PlayerSnapshot state = ReadPlayerSnapshot(page.player());
  page.Append("\t<diagnostics>\n");
  if (info) page.Format("\t\t<info>%s</info>\n", {page.XmlText(*info)});
  page.Format("\t\t<status>%s</status>\n", {state.status});
  if (page.owner().nTimeFormat == kTimeFormatSeconds) {
    page.Format("\t\t<time_elapsed>%d</time_elapsed>\n", {state.elapsed_ms / 1000});
  } else {
    page.Format("\t\t<time_elapsed>%0d:%02d</time_elapsed>\n",
                {state.elapsed_ms / 60000, (state.elapsed_ms % 60000) / 1000});
  }
  page.Format("\t\t<shuffle>%d</shuffle>\n\t\t<repeat>%d</repeat>\n\t\t<pl_length>%d</pl_length>\n",
              {state.shuffle, state.repeat, state.list_length});
  page.Append("\t</diagnostics>\n");
}
