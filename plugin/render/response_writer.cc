#include "plugin/render/response_writer.h"

#include <utility>

#include "platform/file.h"
#include "platform/text.h"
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
std::string AppHeaderLines() {
  std::string lines = "X-Frame-Options: DENY\nContent-Security-Policy: ";
  lines.append(WebAppContentPolicy());
  lines.append("\nX-Content-Type-Options: nosniff\n");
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
  Send(page);
}

template <class Build>
void ResponseWriter::SendPage(Build&& build) {
  std::optional<OutputFormat> format = ChooseFormat();
  if (!format) return;
  SendPageAs(*format, std::forward<Build>(build));
}

void ResponseWriter::Send(PageBuilder& page) {
  // The file is a record of the last answer: the same bytes the client
  // gets, written once the connection has them (and has sent what the
  // socket takes at once), so that the disk is not between a client and its
  // answer. A file that cannot be written does not keep the client from its
  // answer.
  const std::string_view bytes = page.text();
  answered_ = true;
  if (request_.sink != nullptr) request_.sink->DeliverCopy(bytes);
  cache_.responsePath.assign(owner_.file.Directory()).append(kResponseFileName);
  cache_.responseCopy.Keep(cache_.responsePath, bytes);
}

void ResponseWriter::SendMessagePage(std::string_view text) {
  SendPage([&](PageBuilder& page) { BuildMessagePage(page, PageStatus::kOk, text); });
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

void ResponseWriter::SendAppPage() {
  static const std::string kAppHeaderLines = AppHeaderLines();
  SendPageAs(FORMAT_HTML, [](PageBuilder& page) {
    page.AppendHeaders(PageStatus::kOk, kAppHeaderLines);
    page.Append(WebAppPage());
  });
}
