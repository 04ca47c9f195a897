#include "plugin/server/error_handler.h"

#include "plugin/render/response_writer.h"

const char* ErrorMessage(int code) {
  switch (code) {
    case ERR_INVALID_COMMAND:
      return "Request Command Is Invalid";
    case ERR_LOGIN_REQUIRED:
      return "Log In Is Required Prior to Requests";
    case ERR_LOGIN_NOT_NEEDED:
      return "User Is Already Logged In or Login Is Not Required";
    case ERR_COMMAND_DISABLED:
      return "Request Command Is Disabled";
    case ERR_CROSS_SITE:
      return "Cross-Site Requests Are Refused";
    default:
      return "";
  }
}

void ErrorHandler::Execute(PluginState&) { writer_.SendMessagePage(ErrorMessage(code_)); }
