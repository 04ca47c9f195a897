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
// A client that takes gzip (PageRequest::acceptsGzip) gets a body of at
// least kGzipMinBodyBytes compressed; the response file still holds the
// uncompressed answer, as a client that takes no gzip would get it.
//
// One ResponseWriter serves one request, on the player's thread. The
// settings and the player's state are read for every page; the owner's
// RenderCache keeps the response file open and the stylesheet while its file
// is unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plugin/render/library_pages.h"
#include "plugin/render/page_builder.h"
#include "plugin/render/page_request.h"
#include "plugin/render/render_cache.h"
#include "plugin/render/song_pages.h"
#include "plugin/render/status_page.h"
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
  // The message page with another status (404 for a missing picture, 503
  // for one not read in time), in the request's format.
  void SendMessagePageWith(PageStatus status, std::string_view text);
  // A picture: 200 with its type (content_type, e.g. "image/png"), its
  // entity tag and "no-cache" (the address names a position, whose song
  // may change), and bytes; 304 without them when the request holds the
  // tag. Never compressed (pictures are). The response file holds the
  // answer's head only: the bytes are the player's file's, and writing
  // megabytes to disk for every view would cost the thread more than the
  // answer.
  void SendPicture(std::string_view content_type, std::string_view entity_tag,
                   std::string_view bytes);
  void SendAuthFailurePage();
  // host: the request's Host value, which the form submits back to.
  void SendSettingsPage(std::string_view host);
  void SendCurrentSongPage();
  void SendIndexedSongPage(int position);
  // From offset, at most limit entries; limit 0 means to the end.
  void SendPlaylistPage(int offset, int limit);
  void SendSpecialResponsePage(SpecialListKind kind);
  // The now-playing state (status_page.h), as the caller read it.
  void SendStatusPage(const NowPlaying& now);
  // A page of the library's tracks, artists or albums (library_pages.h).
  void SendLibraryPage(LibraryPageKind kind, const sdk::LibraryPage& rows);
  // The remote-control web app: the HTML headers, with two that forbid other
  // sites to frame it, and the page, whatever the output value and the
  // format setting. It carries its entity tag (one for each form: plain and
  // gzip) and must be checked again at each visit ("no-cache"), so a new
  // build shows at once; a request that holds the tag of the form it would
  // get is answered 304 Not Modified, without the page.
  void SendAppPage();
  // The start of an event stream: 200 with the type text/event-stream, no
  // length and no caching, then the reconnection delay and events (whole
  // events, event_stream.h), whatever the output value and the format
  // setting. Never compressed: each event must reach the client as it is
  // sent. The response file holds this start; the events that follow on the
  // stream are not written to it.
  void SendEventStreamStart(std::string_view events);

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
  // Lets the compressed answer's buffer go when a huge page made it huge.
  void ReleaseGzipBuffer();
  // Hands wire to the sink, which copies what it keeps (the bytes are the
  // page builder's reused buffer) or, with kMayTakeBuffer (wire is page's
  // text()), may take page's buffer (PageBuilder::DeliverTo); then writes
  // the response file with record: the same bytes, or the answer as it
  // would be uncompressed. The response file's copy takes page's buffer when
  // record still lies in it, and copies record otherwise
  // (ResponseFileCopy::Take): the page is not used afterwards.
  enum Delivery { kCopy, kMayTakeBuffer };
  void Send(PageBuilder& page, std::string_view wire, std::string_view record,
            Delivery delivery = kCopy);

  PluginState& owner_;
  RenderCache& cache_;
  const PageRequest& request_;
  bool answered_ = false;
};

// "html" -> HTML, "xml" -> XML (any case), else none.
std::optional<OutputFormat> ParseOutputFormat(std::string_view output);
