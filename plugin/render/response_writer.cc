#include "plugin/render/response_writer.h"

#include <utility>

#include "platform/file.h"
#include "platform/text.h"
#include "plugin/render/entity_tag.h"
#include "plugin/render/event_stream.h"
#include "plugin/render/gzip_body.h"
#include "plugin/render/message_page.h"
#include "plugin/render/page_builder.h"
#include "plugin/render/settings_page.h"
#include "plugin/render/song_pages.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/webapp/webapp_page.h"

namespace {

// The app's own header lines. It is served to a link from any site, so no
// other site may show it in a frame of its own page, where clicks meant for
// that page could land on the remote's buttons; its policy runs only its
// own inline script and style (by their hashes), so a text of the player's
// that ever slipped into the page as markup could run nothing; and no
// answer of the remote's is taken for another type than it says.
// Its entity tag lets a browser keep the page and ask only whether it is
// still this build's ("no-cache": ask at every visit, so a new build shows at
// once), which costs a head instead of the page.
std::string AppHeaderLines(std::string_view entity_tag) {
  std::string lines = "X-Frame-Options: DENY\nContent-Security-Policy: ";
  lines.append(WebAppContentPolicy());
  lines.append("\nX-Content-Type-Options: nosniff\nETag: ");
  lines.append(entity_tag);
  lines.append("\nCache-Control: no-cache\n");
  return lines;
}

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view output) {
  if (platform::EqualsNoCase(output, "html")) return FORMAT_HTML;
  if (platform::EqualsNoCase(output, "xml")) return FORMAT_XML;
  return std::nullopt;
}

ResponseWriter::ResponseWriter(PluginState& owner, RenderCache& cache, const PageRequest& request)
    : owner_(owner), cache_(cache), request_(request) {}

std::optional<OutputFormat> ResponseWriter::ChooseFormat() const {
  if (auto format = ParseOutputFormat(request_.szOutput)) return format;
  if (owner_.response.nResponseFormat == FORMAT_HTML) return FORMAT_HTML;
  if (owner_.response.nResponseFormat == FORMAT_XML) return FORMAT_XML;
  return std::nullopt;
}

template <class Build>
void ResponseWriter::SendPageAs(OutputFormat format, Build&& build) {
  PageBuilder page(owner_, cache_, request_, format);
  build(page);
  const std::string_view plain = page.text();
  std::string_view wire = plain;
  if (request_.acceptsGzip && page.body_size() >= kGzipMinBodyBytes) {
    const std::string_view compressed = page.GzipText(cache_.gzipAnswer);
    if (!compressed.empty()) wire = compressed;
  }
  Send(page, wire, plain, wire.data() == plain.data() ? kMayTakeBuffer : kCopy);
  ReleaseGzipBuffer();
}

void ResponseWriter::ReleaseGzipBuffer() {
  // Kept for the next answer, unless a huge page made it huge.
  if (cache_.gzipAnswer.capacity() > PageBuilder::kMaxKeptCapacity) {
    std::string().swap(cache_.gzipAnswer);
  }
}

template <class Build>
void ResponseWriter::SendPage(Build&& build) {
  std::optional<OutputFormat> format = ChooseFormat();
  if (!format) return;
  SendPageAs(*format, std::forward<Build>(build));
}

void ResponseWriter::Send(PageBuilder& page, std::string_view wire, std::string_view record,
                          Delivery delivery) {
  // The file is a record of the last answer: the same bytes the client
  // gets, written once the connection has them (and has sent what the
  // socket takes at once), so that the disk is not between a client and its
  // answer. A file that cannot be written does not keep the client from its
  // answer. record: the same bytes as wire, or the answer as it would be
  // uncompressed, which lie in the page's buffer; the copy takes that buffer.
  answered_ = true;
  if (request_.sink != nullptr) {
    if (delivery == kMayTakeBuffer) {
      page.DeliverTo(*request_.sink, wire);
    } else {
      request_.sink->DeliverCopy(wire);
    }
  }
  cache_.responsePath.assign(owner_.file.Directory()).append(kResponseFileName);
  cache_.responseCopy.Take(cache_.responsePath, page.buffer(), record);
}

void ResponseWriter::SendMessagePage(std::string_view text) {
  SendPage([&](PageBuilder& page) { BuildMessagePage(page, PageStatus::kOk, text); });
}

void ResponseWriter::SendMessagePageWith(PageStatus status, std::string_view text) {
  SendPage([&](PageBuilder& page) { BuildMessagePage(page, status, text); });
}

void ResponseWriter::SendPicture(std::string_view content_type, std::string_view entity_tag,
                                 std::string_view bytes) {
  std::string type_line = "Content-Type: ";
  type_line.append(content_type).append("\n");
  std::string lines = "ETag: ";
  lines.append(entity_tag).append("\nCache-Control: no-cache\nX-Content-Type-Options: nosniff\n");
  const bool not_modified = IfNoneMatchHas(request_.ifNoneMatch, entity_tag);
  PageBuilder page(owner_, cache_, request_, FORMAT_HTML);
  page.AppendHeaders(not_modified ? PageStatus::kNotModified : PageStatus::kOk, lines);
  page.SetContentType(type_line);
  if (!not_modified) page.Append(bytes);
  const std::string_view answer = page.text();
  Send(page, answer, answer.substr(0, answer.size() - page.body_size()));
}

void ResponseWriter::SendAuthFailurePage() {
  SendPage([](PageBuilder& page) {
    BuildMessagePage(page, PageStatus::kAuthFailure, kAuthFailureText);
  });
}

void ResponseWriter::SendSettingsPage(std::string_view host) {
  SendPage([host](PageBuilder& page) { BuildSettingsPage(page, host); });
}

void ResponseWriter::SendCurrentSongPage() {
  SendPage([](PageBuilder& page) { BuildCurrentSongPage(page); });
}

void ResponseWriter::SendIndexedSongPage(int position) {
  SendPage([position](PageBuilder& page) { BuildIndexedSongPage(page, position); });
}

void ResponseWriter::SendPlaylistPage(int offset, int limit) {
  SendPage([offset, limit](PageBuilder& page) { BuildPlaylistPage(page, offset, limit); });
}

void ResponseWriter::SendSpecialResponsePage(SpecialListKind kind) {
  SendPage([kind](PageBuilder& page) { BuildSpecialResponsePage(page, kind); });
}

void ResponseWriter::SendLibraryPage(LibraryPageKind kind, const sdk::LibraryPage& rows) {
  SendPage([kind, &rows](PageBuilder& page) { BuildLibraryPage(page, kind, rows); });
}

void ResponseWriter::SendStatusPage(const NowPlaying& now) {
  SendPage([&now](PageBuilder& page) { BuildStatusPage(page, now); });
}

void ResponseWriter::SendAppPage() {
  static const std::string kPlainLines = AppHeaderLines(WebAppEntityTag(false));
  static const std::string kGzipLines = AppHeaderLines(WebAppEntityTag(true));
  const bool gzip = request_.acceptsGzip;
  const std::string_view tag = WebAppEntityTag(gzip);
  const std::string& lines = gzip ? kGzipLines : kPlainLines;
  if (IfNoneMatchHas(request_.ifNoneMatch, tag)) {
    // The browser's copy is this build's: the head alone.
    PageBuilder page(owner_, cache_, request_, FORMAT_HTML);
    page.AppendHeaders(PageStatus::kNotModified, lines);
    const std::string_view head = page.text();
    Send(page, head, head);
    return;
  }
  PageBuilder page(owner_, cache_, request_, FORMAT_HTML);
  page.AppendHeaders(PageStatus::kOk, lines);
  page.Append(WebAppPage());
  const std::string_view plain = page.text();
  std::string_view wire = plain;
  if (gzip) {
    const std::string_view compressed = page.PrecompressedText(cache_.gzipAnswer, WebAppPageGzip());
    if (!compressed.empty()) wire = compressed;
  }
  Send(page, wire, plain);
}

void ResponseWriter::SendEventStreamStart(std::string_view events) {
  // Proxies that buffer answers (nginx among them) are asked not to hold
  // the events back.
  static constexpr std::string_view kStreamLines =
      "Cache-Control: no-cache\nX-Accel-Buffering: no\n";
  PageBuilder page(owner_, cache_, request_, FORMAT_XML);
  page.AppendHeaders(PageStatus::kStream, kStreamLines);
  page.SetContentType(kEventStreamType);
  page.Append(kEventStreamRetry);
  page.Append(events);
  const std::string_view bytes = page.text();
  Send(page, bytes, bytes);
}
