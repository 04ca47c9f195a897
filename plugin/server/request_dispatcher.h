// Turns one received request into exactly one answered command: takes the
// action, output and info values out of the request text, refuses a request
// whose Host may not name the player (host_check.h), answers the web app,
// refuses a request a page of another site sent (cross_site.h), applies the
// login rule (holding a login attempt that must wait, login_guard.h) and
// then the command's enabled flag, logs the request (refused ones too), and
// runs the command's handler or the error handler. The one request that
// names no command, "GET / HTTP/...", is answered with the web app, whatever
// the login rule.
//
// One dispatcher per request, on the player's user-interface thread: Prepare,
// Run, destroy.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "plugin/server/command_handler.h"
#include "plugin/server/error_handler.h"

class PluginState;
struct ServerState;
class ResponseWriter;
struct HttpRequest;
struct RequestHeaders;

class RequestDispatcher {
 public:
  // Makes the handler of command id for the request, or null when
  // the command has none.
  using HandlerFactory = std::unique_ptr<CommandHandler> (*)(int id, HttpRequest& request,
                                                             ResponseWriter& writer);

  // Handlers come from factory (the commands' registry, which the shell
  // hands to the server; tests pass their own).
  explicit RequestDispatcher(HandlerFactory factory);
  // Deletes the error handler, then the handler.
  ~RequestDispatcher();
  RequestDispatcher(const RequestDispatcher&) = delete;
  RequestDispatcher& operator=(const RequestDispatcher&) = delete;

  // Fills request.szAction, szOutput and szInfo from request.szRaw, chooses
  // the handler or the error code (a request for a foreign host or from
  // another site is refused, and told on standard error), and logs the
  // request when bLogEnabled is on. A login attempt that must wait (with
  // request.server set, its LoginGuard says so) sets request.holdMs instead,
  // is not logged, and Run then answers nothing. request, writer and state
  // must outlive the dispatcher.
  void Prepare(HttpRequest& request, ResponseWriter& writer, PluginState& state);

  // Sends the web app, or runs the chosen handler when its command is
  // enabled, else the error handler; nothing for a held request. A login
  // attempt judged is then told to the LoginGuard (and a delay it brings on
  // standard error). REQUIRES: Prepare was called.
  void Run();

  // The command that runs, or -1 when the error handler or the web
  // app answers.
  int command_id() const { return command_id_; }
  // True when the request is answered with the web app.
  bool serves_app() const { return serve_app_; }
  // The error code chosen so far (ErrorCode::kNone when a handler or the app is to
  // answer).
  ErrorCode error_code() const { return error_ ? error_->code() : ErrorCode::kNone; }

 private:
  // Everything Prepare decides, before the log record is written, from the
  // request line and the header lines read once.
  void Decide(HttpRequest& request, std::string_view request_line, const RequestHeaders& lines,
              ResponseWriter& writer, PluginState& state);
  // Tells the server's LoginGuard how the attempt judged ended.
  void AfterLoginAttempt();

  HandlerFactory factory_;
  std::unique_ptr<CommandHandler> handler_;  // declared first: deleted last
  PluginState* state_ = nullptr;
  ResponseWriter* writer_ = nullptr;
  HttpRequest* request_ = nullptr;
  bool judging_login_ = false;  // a login attempt the guard admitted runs
  // Held here rather than allocated: every request makes one.
  std::optional<ErrorHandler> error_;
  bool serve_app_ = false;
  int command_id_ = -1;
};

// The whole answer to one request: a ResponseWriter for it (in server's
// render cache) and a dispatcher with factory, prepared and run. The answer
// goes to request.sink; request.server is set to server.
void ServeRequest(PluginState& state, ServerState& server, HttpRequest& request,
                  RequestDispatcher::HandlerFactory factory);
