#include "plugin/render/page_builder.h"

#include "platform/clock.h"
#include "platform/file.h"
#include "plugin/render/diagnostics.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/settings/plugin_state.h"

namespace {

// HTML answers name their character set: tags and file names are UTF-8 here,
// and a browser reading an HTML page without a charset takes it for a legacy
// 8-bit encoding and garbles every letter outside ASCII. XML needs no such
// word, UTF-8 being its default.
constexpr const char* kOkHtmlHeaders =
    "HTTP/1.1 200 OK\nDate: %s\nContent-Type: text/html; charset=utf-8\nConnection: close\n\n";
constexpr const char* kOkXmlHeaders =
    "HTTP/1.1 200 OK\nDate: %s\nContent-Type: text/xml\nConnection: close\n\n";
constexpr const char* kAuthHtmlHeaders =
    "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=\"Quelvar\"\nDate: %s\n"
    "Content-Type: text/html; charset=utf-8\nConnection: close\n\n";
constexpr const char* kAuthXmlHeaders =
    "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=\"Quelvar\"\nDate: %s\n"
    "Content-Type: text/xml\nConnection: close\n\n";

constexpr const char* kXmlStart = "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n";
constexpr const char* kXmlSongListStart =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n\t<songlist>\n";

}  // namespace

PageBuilder::PageBuilder(PluginState& owner, const HttpRequest& request, OutputFormat format)
    : owner_(owner),
      request_(request),
      format_(format),
      fields_(owner.fieldLists.FieldListFor(request.szInfo)) {
  // Taken rather than shared: a page built while another is under way (from
  // a nested message loop) starts from an empty buffer of its own.
  out_.swap(owner_.renderCache.answer);
  out_.clear();
  out_.reserve(kInitialReserve);
}

PageBuilder::~PageBuilder() {
  std::string& kept = owner_.renderCache.answer;
  if (out_.capacity() <= kMaxKeptCapacity && out_.capacity() > kept.capacity()) kept.swap(out_);
}

HWND PageBuilder::player() const { return owner_.hwndWinamp; }

void PageBuilder::AppendHeaders(PageStatus status) {
  const char* headers;
  if (status == PageStatus::kAuthFailure) {
    headers = is_html() ? kAuthHtmlHeaders : kAuthXmlHeaders;
  } else {
    headers = is_html() ? kOkHtmlHeaders : kOkXmlHeaders;
  }
  Format(headers, {FormatHttpDate(platform::GetSystemTimeUtc())});
}

void PageBuilder::AppendHtmlHead(std::string_view title) {
  Format("<html>\n<head>\n\t<title>%s</title>\n\t<style type=\"text/css\">\n", {title});
  AppendStylesheet(owner_.szStylesheet);
  Append("\t</style>\n</head>\n");
}

void PageBuilder::AppendHtmlEnd() {
  AppendDiagnosticsHtml(*this);
  Append("</html>\n\n");
}

void PageBuilder::AppendXmlStart(bool songlist) { Append(songlist ? kXmlSongListStart : kXmlStart); }

void PageBuilder::AppendXmlEnd(bool songlist, std::optional<std::string_view> info) {
  if (songlist) Append("\t</songlist>\n");
  AppendDiagnosticsXml(*this, info);
  Append("</response>\n\n");
}

void PageBuilder::AppendStylesheet(const char* path) {
  // The user may edit the stylesheet while the player runs; the cache sees
  // the edit, so the next page shows it.
  Append(owner_.renderCache.stylesheet.Contents(path));
}

std::string_view PageBuilder::HtmlText(std::string_view text) {
  scratch_.clear();
  AppendEscapedHtml(scratch_, text);
  return scratch_;
}

std::string_view PageBuilder::XmlText(std::string_view text) {
  scratch_.clear();
  AppendEscapedXml(scratch_, text);
  return scratch_;
}
