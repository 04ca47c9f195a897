// The answer to a request that cannot run: a message page with the sentence
// of its error code, in the format the request or the setting chooses.
#pragma once

#include "plugin/server/command_handler.h"

// Why a request runs no command; each but kNone has its sentence.
enum class ErrorCode {
  kNone,  // no code set yet
  kInvalidCommand,
  kLoginRequired,
  kLoginNotNeeded,
  kCommandDisabled,
  kCrossSite,    // a page of another site sent it (see cross_site.h)
  kForeignHost,  // its Host names what may not name the player (host_check.h)
};

// The sentence of code; "" for kNone.
const char* ErrorMessage(ErrorCode code);

class ErrorHandler final : public CommandHandler {
 public:
  ErrorHandler(HttpRequest& request, ResponseWriter& writer) : CommandHandler(request, writer) {}

  void set_code(ErrorCode code) { code_ = code; }
  ErrorCode code() const { return code_; }

  // Answers with the code's message page. REQUIRES: a code other than kNone.
  void Execute(PluginState& state) override;

 private:
  ErrorCode code_ = ErrorCode::kNone;
};
