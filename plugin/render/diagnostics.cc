/*
 * Asks the player for its state and appends it to a page as an HTML table or as XML elements.
 * AppendDiagnosticsHtml and AppendDiagnosticsXml take a fresh snapshot and pass it, with the
 * owner's nTimeFormat, to the DiagnosticsText in the page's cache. There each format has its own
 * Kept record: Holds decides whether the earlier text still serves, and if not the text is rebuilt
 * and Remember notes what it was made of. The info child can differ from page to page, so it is
 * written straight to the page and stays out of the kept text.
 */
#include "plugin/render/diagnostics.h"

#include <string_view>

#include "plugin/render/page_builder.h"
#include "plugin/render/render_cache.h"
#include "plugin/settings/plugin_state.h"

namespace {

constexpr LRESULT kPlaying = 1;
constexpr LRESULT kPaused = 3;
constexpr int kTimeFormatSeconds = 1;

// Any answer but 1 or 3 counts as stopped. The words are string literals, so the pointer a Kept
// record holds from one page to the next stays valid.
const char* StatusWord(LRESULT playing) {
  if (playing == kPlaying) return "play";
  if (playing == kPaused) return "pause";
  return "stop";
}

}  // namespace

PlayerSnapshot ReadPlayerSnapshot(HWND player) {
  return ReadPlayerSnapshot(sdk::PlayerClient(player));
}

PlayerSnapshot ReadPlayerSnapshot(const sdk::PlayerClient& questions) {
  PlayerSnapshot state;
  state.status = StatusWord(questions.Op(IPC_ISPLAYING));
  state.elapsed_ms = static_cast<long>(questions.Op(IPC_GETOUTPUTTIME));
  // Flags are folded to 0 or 1 here, so answers such as 7 and 1 give the same text and also
  // compare equal in Holds.
  state.shuffle = questions.Op(IPC_GET_SHUFFLE) != 0 ? 1 : 0;
  state.repeat = questions.Op(IPC_GET_REPEAT) != 0 ? 1 : 0;
  state.list_length = static_cast<int>(questions.Op(IPC_GETLISTLENGTH));
  return state;
}

void AppendElapsed(std::string& out, long elapsed_ms, int time_format) {
  if (time_format == kTimeFormatSeconds) {
    AppendNumber(out, elapsed_ms / 1000);  // "%d"
  } else {
    // "%0d:%02d"
    AppendNumber(out, elapsed_ms / 60000);
    // For 125400 ms the minutes are 125400 / 60000 = 2 and the rest is 5400 / 1000 = 5, padded to
    // two digits: "2:05".
    out.push_back(':');
    AppendNumber(out, (elapsed_ms % 60000) / 1000, 2, '0');
  }
}

namespace {

// One cell of the diagnostics row, appended piece by piece:
//   "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">%s</p><p id=\"diag_element\">%s</p></td>\n"
constexpr std::string_view kCellOpen = "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">";
constexpr std::string_view kCellMiddle = "</p><p id=\"diag_element\">";
constexpr std::string_view kCellClose = "</p></td>\n";

void AppendCell(std::string& out, std::string_view title, std::string_view value) {
  out.append(kCellOpen).append(title).append(kCellMiddle).append(value).append(kCellClose);
}

void AppendCell(std::string& out, std::string_view title, int value) {
  out.append(kCellOpen).append(title).append(kCellMiddle);
  AppendNumber(out, value);
  out.append(kCellClose);
}

// "\t\t<name>%d</name>\n"
void AppendNumberElement(std::string& out, std::string_view name, long value) {
  out.append("\t\t<").append(name).append(">");
  AppendNumber(out, value);
  out.append("</").append(name).append(">\n");
}

}  // namespace

// made is tested first because a record not yet filled has a null status, from which no
// string_view may be built. The status is compared as text; two const char* would compare by
// address.
bool DiagnosticsText::Kept::Holds(const PlayerSnapshot& other, int format) const {
  // Both time formats show whole seconds (truncated, as AppendElapsed's
  // divisions do), so two times within the same second show alike.
  return made && time_format == format && std::string_view(state.status) == other.status &&
         state.elapsed_ms / 1000 == other.elapsed_ms / 1000 && state.shuffle == other.shuffle &&
         state.repeat == other.repeat && state.list_length == other.list_length;
}

void DiagnosticsText::Kept::Remember(const PlayerSnapshot& made_of, int format) {
  made = true;
  state = made_of;
  time_format = format;
}

std::string_view DiagnosticsText::Html(const PlayerSnapshot& state, int time_format) {
  if (html_.Holds(state, time_format)) return html_.text;
  std::string& out = html_.text;
  // Clearing normally keeps the string's capacity, so a rebuild of similar length needs no new
  // allocation.
  out.clear();
  out.append(
      "\t<table id=\"diagnostics_table\">\n"
      "\t\t<tr>\n"
      "\t\t\t<td id=\"DiagnosticsHeader\" colspan=\"5\"><p "
      "id=\"diagnostics\">Diagnostics</p></td>\n"
      "\t\t</tr>\n"
      "\t\t<tr>\n");
  AppendCell(out, "Status", state.status);
  // This cell is put together by hand because AppendElapsed writes directly into out, while
  // AppendCell wants a finished value.
  out.append(kCellOpen).append("Time Elapsed").append(kCellMiddle);
  AppendElapsed(out, state.elapsed_ms, time_format);
  out.append(kCellClose);
  AppendCell(out, "Shuffle", state.shuffle);
  AppendCell(out, "Repeat", state.repeat);
  AppendCell(out, "Playlist Length", state.list_length);
  out.append(
      "\t\t</tr>\n"
      "\t</table>\n");
  html_.Remember(state, time_format);
  return out;
}

// The text ends with the closing tag of an element that AppendDiagnosticsXml opens, so the two
// must change together.
std::string_view DiagnosticsText::XmlAfterInfo(const PlayerSnapshot& state, int time_format) {
  if (xml_.Holds(state, time_format)) return xml_.text;
  std::string& out = xml_.text;
  out.clear();
  out.append("\t\t<status>").append(state.status).append("</status>\n");
  out.append("\t\t<time_elapsed>");
  AppendElapsed(out, state.elapsed_ms, time_format);
  out.append("</time_elapsed>\n");
  AppendNumberElement(out, "shuffle", state.shuffle);
  AppendNumberElement(out, "repeat", state.repeat);
  AppendNumberElement(out, "pl_length", state.list_length);
  out.append("\t</diagnostics>\n");
  xml_.Remember(state, time_format);
  return out;
}

void AppendDiagnosticsHtml(PageBuilder& page) {
  const PlayerSnapshot state = ReadPlayerSnapshot(page.questions());
  page.Append(page.cache().diagnostics.Html(state, page.owner().response.nTimeFormat));
}

void AppendDiagnosticsXml(PageBuilder& page, std::optional<std::string_view> info) {
  const PlayerSnapshot state = ReadPlayerSnapshot(page.questions());
  std::string& out = page.buffer();
  out.append("\t<diagnostics>\n");
  // Without info the child is left out altogether; an empty text still gives an empty info
  // element.
  if (info) {
    out.append("\t\t<info>");
    AppendEscapedXml(out, *info);
    out.append("</info>\n");
  }
  out.append(page.cache().diagnostics.XmlAfterInfo(state, page.owner().response.nTimeFormat));
}
