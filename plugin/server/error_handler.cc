/*
 * Turns an error code into its fixed English sentence and sends that as a message page; the
 * player's state is not used.
 */
#include "plugin/server/error_handler.h"

#include "plugin/render/response_writer.h"

const char* ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::kInvalidCommand: return "Request Command Is Invalid";
    case ErrorCode::kLoginRequired: return "Log In Is Required Prior to Requests";
    case ErrorCode::kLoginNotNeeded: return "User Is Already Logged In or Login Is Not Required";
    case ErrorCode::kCommandDisabled: return "Request Command Is Disabled";
    case ErrorCode::kCrossSite: return "Cross-Site Requests Are Refused";
    case ErrorCode::kForeignHost: return "Requests for This Host Name Are Refused";
    case ErrorCode::kNone: break;
  }
  // Reached by kNone and by a value outside the enum, so the result is never null.
  return "";
}

void ErrorHandler::Execute(PluginState&) { writer_.SendMessagePage(ErrorMessage(code_)); }
