// Builds one answer: status line, headers and an HTML or XML page closed by
// the diagnostics block. The answer is built in memory, handed to the
// request's sink and then written to the response file
// "Quelvar_Response.tmp" in the plug-in's folder, which then holds exactly
// the bytes sent: at the end of the loop's round, the round's last answer
// (ResponseFileCopy).
//
// Every page operation chooses the format first: the request's "&output="
// value, else the setting nResponseFormat; a setting other than 0 or 1 sends
// nothing and leaves the response file as it was.
//
// One ResponseWriter serves one request, on the player's thread. The
// settings and the player's state are read for every page; the owner's
// RenderCache keeps the response file open and the stylesheet while its file
// is unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plugin/render/page_request.h"
#include "plugin/render/render_cache.h"
#include "plugin/render/song_pages.h"
#include "plugin/settings/response_settings.h"

class PageBuilder;
class PluginState;

class ResponseWriter {
 public:
  static constexpr const char* kResponseFileName = "Quelvar_Response.tmp";

  // The pages are built in cache's buffer and its response file written.
  // REQUIRES: owner, cache and request outlive the writer.
  ResponseWriter(PluginState& owner, RenderCache& cache, const PageRequest& request);

  void SendMessagePage(std::string_view text);
  void SendAuthFailurePage();
  // host: the request's Host value, which the form submits back to.
  void SendSettingsPage(std::string_view host);
  void SendCurrentSongPage();
  void SendIndexedSongPage(int position);
  // From offset, at most limit entries; limit 0 means to the end.
  void SendPlaylistPage(int offset, int limit);
  void SendSpecialResponsePage(SpecialListKind kind);
  // The remote-control web app: the HTML headers, with two that forbid other
  // sites to frame it, and the page, whatever the output value and the
  // format setting.
  void SendAppPage();

  // True once a page has been sent for this request.
  bool answered() const { return answered_; }

 private:
  // The format of this request's pages, or none when nothing may be sent.
  std::optional<OutputFormat> ChooseFormat() const;
  // Chooses the format, lets build fill the page and sends it.
  template <class Build>
  void SendPage(Build&& build);
  // Lets build fill a page of the given format and sends it.
  template <class Build>
  void SendPageAs(OutputFormat format, Build&& build);
  // Hands the page's answer to the sink, which copies what it keeps (the
  // bytes are the page builder's reused buffer), then to the response
  // file's copy.
  void Send(PageBuilder& page);

  PluginState& owner_;
  RenderCache& cache_;
  const PageRequest& request_;
  bool answered_ = false;
};

// "html" -> HTML, "xml" -> XML (any case), else none.
std::optional<OutputFormat> ParseOutputFormat(std::string_view output);
