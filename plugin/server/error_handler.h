// The answer to a request that cannot run: a message page with the sentence
// of its error code, in the format the request or the setting chooses.
#pragma once

#include "plugin/server/command_handler.h"

enum ErrorCode : int {
  ERR_NONE = 0,  // no code set yet
  ERR_INVALID_COMMAND = 1,
  ERR_LOGIN_REQUIRED = 2,
  ERR_LOGIN_NOT_NEEDED = 3,
  ERR_COMMAND_DISABLED = 4,
  ERR_CROSS_SITE = 5,  // a page of another site sent it (see cross_site.h)
};

// The sentence of code 1 to 5; "" for any other.
const char* ErrorMessage(int code);

class ErrorHandler final : public CommandHandler {
 public:
  ErrorHandler(HttpRequest& request, ResponseWriter& writer) : CommandHandler(request, writer) {}

  void set_code(int code) { code_ = code; }
  int code() const { return code_; }

  // Answers with the code's message page. REQUIRES: a code 1 to 5 is set.
  void Execute(PluginState& state) override;

 private:
  int code_ = ERR_NONE;
};
