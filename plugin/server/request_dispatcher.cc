#include "plugin/server/request_dispatcher.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/text.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/cross_site.h"
#include "plugin/server/host_check.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_headers.h"
#include "plugin/server/request_log.h"
#include "plugin/server/request_params.h"
#include "plugin/server/server_state.h"
#include "plugin/settings/plugin_state.h"

namespace {

constexpr std::string_view kActionMarker = "?action=";
constexpr std::string_view kActionEnd = " HTTP";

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

// The action text: from the marker up to " HTTP". The marker counts only in
// the request line: a header such as a browser's Referer repeats the address
// of the page it came from, and reading the action there would run that
// page's command a second time when the browser asks for /favicon.ico. Found
// in the request line, the text runs to " HTTP" as ever, so a request line
// without " HTTP" still takes the rest of what arrived.
//
// The text is taken from the marker found in the request line rather than
// searched for again in raw (where ExtractBetween(raw, kActionMarker,
// kActionEnd) would find the same one, only line breaks standing before the
// request line): bench/run.sh, "message page, HTML", 250 instructions per
// answer under callgrind (14,073 to 13,827). REQUIRES: request_line is a view into raw.
std::string ExtractAction(std::string_view raw, std::string_view request_line) {
  const std::size_t in_line = platform::FindNoCase(request_line, kActionMarker);
  if (in_line == std::string_view::npos) return std::string();
  // As ExtractBetween has always read it: a text shorter than both markers
  // together gives nothing.
  if (kActionMarker.size() + kActionEnd.size() > raw.size()) return std::string();
  const std::size_t from =
      static_cast<std::size_t>(request_line.data() - raw.data()) + in_line + kActionMarker.size();
  const std::size_t end = platform::FindNoCase(raw, kActionEnd, from);
  return std::string(raw.substr(from, end == std::string_view::npos ? end : end - from));
}

// The web app is the answer to the bare root and nothing else: "/" with any
// query, "/index.html" and every other path keep the answers they always had.
bool AsksForTheApp(std::string_view request_line) {
  return request_line.starts_with("GET / HTTP/");
}

// The loop's clock, which the connection table's waits run on.
std::int64_t NowMs() {
  const platform::MessageLoop* loop = platform::MessageLoop::Current();
  return loop != nullptr ? loop->NowMs() : platform::SteadyClock::Instance().NowMs();
}

// text for a line on standard error: at most 100 bytes, each byte outside
// printable ASCII (a terminal's controls among them) as '?'.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 100));
  for (char& c : out) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return out;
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
  request_ = &request;
  serve_app_ = false;
  judging_login_ = false;
  request.holdMs = 0;
  handler_.reset();
  error_.emplace(request, writer);

  const std::string_view request_line = RequestLine(request.szRaw);
  request.szAction = ExtractAction(request.szRaw, request_line);
  command_id_ = state.commands.FindCommand(ExtractBetween(request.szAction, "", "&"));
  request.szOutput = ExtractBetween(request.szAction, "&output=", "&");
  request.szInfo = ExtractBetween(request.szAction, "&info=", "&");
  RequestHeaders lines =
      ReadRequestHeaders(request.headers.empty() ? request.szRaw : request.headers);
  request.acceptsGzip = lines.acceptsGzip;
  request.ifNoneMatch = std::move(lines.ifNoneMatch);

  Decide(request, request_line, lines, writer, state);
  // A login attempt that must wait is logged when it is judged, once.
  if (request.holdMs > 0) return;

  // Written for every request that is answered, refused ones too, once for
  // one that waited for a worker's read and is served again.
  if (request.logged) return;
  request.logged = true;
  if (state.response.bLogEnabled) {
    // A path set over the web is held to its rule at every append.
    const std::string_view confined_to = state.response.bLogFileFromWeb
                                             ? std::string_view(state.file.Directory())
                                             : std::string_view();
    AppendLogRecord(state.response.szLogFile, confined_to, platform::GetSystemTimeUtc(),
                    request.nPeerAddr, request.szAction);
  }
}

void RequestDispatcher::Decide(HttpRequest& request, std::string_view request_line,
                               const RequestHeaders& lines, ResponseWriter& writer,
                               PluginState& state) {
  const std::string_view headers = request.headers.empty() ? request.szRaw : request.headers;

  // A page whose name was made to lead to this address (DNS rebinding) is of
  // the player's origin as far as the browser knows, but it still names its
  // own host: such a request runs nothing, not even the app.
  if (const std::optional<std::string_view> host = lines.host) {
    const std::string own_name = request.server != nullptr ? request.server->ownHostName
                                                           : MachineHostName();
    if (!HostMayNameThePlayer(*host, own_name, state.server.szAllowedHosts)) {
      std::fprintf(stderr,
                   "Quelvar: refused a request from %s for the host \"%s\" (not an allowed host "
                   "name)\n",
                   platform::AddressToDotted(request.nPeerAddr).c_str(), Printable(*host).c_str());
      command_id_ = -1;
      error_->set_code(ErrorCode::kForeignHost);
      return;
    }
  }

  // The app is open to every client: it is what shows the login form, and it
  // runs nothing by being shown, so a link to it from another site (a
  // bookmarks page, a home dashboard) opens it; its answer forbids other
  // sites to frame it. Whatever it then asks is same-origin.
  if (AsksForTheApp(request_line)) {
    command_id_ = -1;
    serve_app_ = true;
    return;
  }

  // A page of another site may make the user's browser send any command:
  // such a request runs nothing, whoever is logged in at its address. The
  // request log may be off, so the refusal is also told on standard error.
  if (const char* reason = CrossSiteReason(lines.crossSite, lines.host.value_or(std::string_view()),
                                           headers, request.headersCut)) {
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
    // Each attempt costs a password hash on this thread: a guesser's wait
    // is the connection table's, and the thread serves the others meanwhile.
    // A disabled login command is refused below without a hash, unheld.
    if (request.server != nullptr && state.commands[CMD_CONNECT].enabled) {
      const std::int64_t wait = request.server->loginGuard.AdmitAttempt(request.nPeerAddr, NowMs());
      if (wait > 0) {
        request.holdMs = wait;
        command_id_ = -1;
        return;
      }
      judging_login_ = true;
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
  if (!error_) return;               // not prepared
  if (request_->holdMs > 0) return;  // answered when it is served again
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
  if (judging_login_) AfterLoginAttempt();
}

void RequestDispatcher::AfterLoginAttempt() {
  LoginGuard& guard = request_->server->loginGuard;
  const std::uint32_t peer = request_->nPeerAddr;
  if (state_->lists.loginList.Contains(peer)) {
    guard.RecordSuccess(peer);
    return;
  }
  const int failures = guard.Failures(peer, NowMs());
  const std::int64_t delay = guard.DelayAfter(failures);
  if (delay > 0) {
    std::fprintf(stderr,
                 "Quelvar: %d failed logins in a row from %s: its next attempt waits %lld ms\n",
                 failures, platform::AddressToDotted(peer).c_str(), static_cast<long long>(delay));
  }
  if (guard.TakeTableFullNote()) {
    std::fprintf(stderr,
                 "Quelvar: failed logins come from more addresses than are kept: the others are "
                 "held to the shared rate\n");
  }
}

void ServeRequest(PluginState& state, ServerState& server, HttpRequest& request,
                  RequestDispatcher::HandlerFactory factory) {
  request.server = &server;
  ResponseWriter writer(state, server.renderCache, request);
  RequestDispatcher dispatcher(factory);
  dispatcher.Prepare(request, writer, state);
  dispatcher.Run();
}
