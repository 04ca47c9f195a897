#include "plugin/server/request_dispatcher.h"

#include <cstdio>
#include <string>

#include "platform/text.h"
#include "plugin/server/cross_site.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_log.h"
#include "plugin/server/request_params.h"
#include "plugin/server/server_state.h"
#include "plugin/settings/plugin_state.h"

namespace {

constexpr std::string_view kActionMarker = "?action=";

// The request line: the text before the first line break, after any empty
// lines, which clients may send first.
std::string_view RequestLine(std::string_view raw) {
  // Plain loops: find_first_of with a set looks the set up for every byte.
  std::size_t start = 0;
  while (start < raw.size() && (raw[start] == '\r' || raw[start] == '\n')) ++start;
  std::size_t end = start;
  while (end < raw.size() && raw[end] != '\r' && raw[end] != '\n') ++end;
  return raw.substr(start, end - start);
}

// True when the request line holds the action marker, in any letter case.
bool RequestLineHasAction(std::string_view raw) {
  return platform::FindNoCase(RequestLine(raw), kActionMarker) != std::string_view::npos;
}

// The action text: from the marker up to " HTTP". The marker counts only in
// the request line: a header such as a browser's Referer repeats the address
// of the page it came from, and reading the action there would run that
// page's command a second time when the browser asks for /favicon.ico. Found
// in the request line, the text runs to " HTTP" as ever, so a request line
// without " HTTP" still takes the rest of what arrived.
std::string ExtractAction(std::string_view raw) {
  if (!RequestLineHasAction(raw)) return std::string();
  return ExtractBetween(raw, kActionMarker, " HTTP");
}

// The web app is the answer to the bare root and nothing else: "/" with any
// query, "/index.html" and every other path keep the answers they always had.
bool AsksForTheApp(std::string_view raw) {
  return RequestLine(raw).starts_with("GET / HTTP/");
}

}  // namespace

RequestDispatcher::RequestDispatcher(HandlerFactory factory) : factory_(factory) {}

RequestDispatcher::~RequestDispatcher() {
  error_.reset();
  handler_.reset();
}

void RequestDispatcher::Prepare(HttpRequest& request, ResponseWriter& writer, PluginState& state) {
  state_ = &state;
  writer_ = &writer;
  serve_app_ = false;
  handler_.reset();
  error_ = std::make_unique<ErrorHandler>(request, writer);

  request.szAction = ExtractAction(request.szRaw);
  command_id_ = state.commands.FindCommand(ExtractBetween(request.szAction, "", "&"));
  request.szOutput = ExtractBetween(request.szAction, "&output=", "&");
  request.szInfo = ExtractBetween(request.szAction, "&info=", "&");

  // Written here, before anything is decided, so refused requests are
  // logged too.
  if (state.response.bLogEnabled) {
    // A path set over the web is held to its rule at every append.
    const std::string_view confined_to =
        state.response.bLogFileFromWeb ? std::string_view(state.file.Directory()) : std::string_view();
    AppendLogRecord(state.response.szLogFile, confined_to, platform::GetSystemTimeUtc(), request.nPeerAddr,
                    request.szAction);
  }

  // The app is open to every client: it is what shows the login form, and it
  // runs nothing by being shown, so a link to it from another site (a
  // bookmarks page, a home dashboard) opens it; its answer forbids other
  // sites to frame it. Whatever it then asks is same-origin.
  if (AsksForTheApp(request.szRaw)) {
    command_id_ = -1;
    serve_app_ = true;
    return;
  }

  // A page of another site may make the user's browser send any command:
  // such a request runs nothing, whoever is logged in at its address. The
  // request log may be off, so the refusal is also told on standard error.
  const std::string_view headers = request.headers.empty() ? request.szRaw : request.headers;
  if (const char* reason = CrossSiteReason(headers, request.headersCut)) {
    std::fprintf(stderr, "Quelvar: refused a cross-site request from %s (%s)\n",
                 platform::AddressToDotted(request.nPeerAddr).c_str(), reason);
    command_id_ = -1;
    error_->set_code(ErrorCode::kCrossSite);
    return;
  }

  if (state.access.bRequireLogin && !state.lists.loginList.Contains(request.nPeerAddr)) {
    // Only the login command is open to a client that has not logged in;
    // every other name, unmatched ones included, is told to log in first.
    if (command_id_ != CMD_CONNECT) {
      command_id_ = -1;
      error_->set_code(ErrorCode::kLoginRequired);
      return;
    }
  } else if (command_id_ == CMD_CONNECT) {
    command_id_ = -1;
    error_->set_code(ErrorCode::kLoginNotNeeded);
    return;
  } else if (command_id_ < 0) {
    error_->set_code(ErrorCode::kInvalidCommand);
    return;
  }
  handler_ = factory_ ? factory_(command_id_, request, writer) : nullptr;
}

void RequestDispatcher::Run() {
  if (error_ == nullptr) return;  // not prepared
  if (serve_app_) {
    writer_->SendAppPage();
    return;
  }
  if (command_id_ < 0 || command_id_ >= CommandTable::kCommandCount) {
    if (error_->code() == ErrorCode::kNone) error_->set_code(ErrorCode::kInvalidCommand);
    error_->Execute(*state_);
    return;
  }
  if (!state_->commands[command_id_].enabled) {
    error_->set_code(ErrorCode::kCommandDisabled);
    error_->Execute(*state_);
    return;
  }
  if (handler_ == nullptr) {
    // A command without a handler is not run, and says so.
    command_id_ = -1;
    error_->set_code(ErrorCode::kInvalidCommand);
    error_->Execute(*state_);
    return;
  }
  handler_->Execute(*state_);
}

void ServeRequest(PluginState& state, ServerState& server, HttpRequest& request,
                  RequestDispatcher::HandlerFactory factory) {
  request.server = &server;
  ResponseWriter writer(state, server.renderCache, request);
  RequestDispatcher dispatcher(factory);
  dispatcher.Prepare(request, writer, state);
  dispatcher.Run();
}
