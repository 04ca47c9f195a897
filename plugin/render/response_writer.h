// Builds one answer: status line, headers and an HTML or XML page closed by
// the diagnostics block. The answer is built in memory, written once to the
// response file "Quelvar_Response.tmp" in the plug-in's folder (which then
// holds exactly the bytes sent) and handed to the request's sink.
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

#include "platform/clock.h"
#include "plugin/settings/response_settings.h"

class PluginState;
struct HttpRequest;

enum SpecialListKind : int { LIST_BLOCK = 0, LIST_QUEUE = 1 };

class ResponseWriter {
 public:
  static constexpr const char* kResponseFileName = "Quelvar_Response.tmp";

  // REQUIRES: owner and request outlive the writer.
  ResponseWriter(PluginState& owner, HttpRequest& request);

  void SendMessagePage(std::string_view text);
  void SendAuthFailurePage();
  // Needs the Host value in request.szParam2.
  void SendSettingsPage();
  void SendCurrentSongPage();
  void SendIndexedSongPage(int position);
  // From offset, at most limit entries; limit 0 means to the end.
  void SendPlaylistPage(int offset, int limit);
  void SendSpecialResponsePage(int kind);
  // The remote-control web app: the HTML headers and the page, whatever the
  // output value and the format setting.
  void SendAppPage();

  // Appends this request's record to the request log (the caller checks
  // bLogEnabled).
  void LogRequest();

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
  // Writes the response file with bytes, then hands them to the sink, which
  // copies what it keeps (the bytes are the page builder's reused buffer).
  void Send(std::string_view bytes);

  PluginState& owner_;
  HttpRequest& request_;
  bool answered_ = false;
};

// "Sun, 01 Jan 2006 00:00:00 GMT".
std::string FormatHttpDate(const platform::SystemTime& time);

// "html" -> HTML, "xml" -> XML (any case), else none.
std::optional<OutputFormat> ParseOutputFormat(std::string_view output);
