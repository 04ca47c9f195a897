// The base of the per-command handlers. A handler is made for one request,
// runs once and answers exactly once through one page operation of the
// request's ResponseWriter.
#pragma once

class PluginState;
class ResponseWriter;
struct HttpRequest;

class CommandHandler {
 public:
  CommandHandler(HttpRequest& request, ResponseWriter& writer)
      : request_(request), writer_(writer) {}
  virtual ~CommandHandler() = default;
  CommandHandler(const CommandHandler&) = delete;
  CommandHandler& operator=(const CommandHandler&) = delete;

  virtual void Execute(PluginState& state) = 0;

 protected:
  HttpRequest& request_;
  ResponseWriter& writer_;
};
