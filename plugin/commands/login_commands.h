// Logging in and out. Being logged in belongs to the client's IPv4 address,
// held in the login list until it logs out.
#pragma once

#include <string>
#include <string_view>

#include "plugin/server/command_handler.h"

struct AccessSettings;

// connect [&username=][&password=]: the dispatcher runs it only while login is
// required and the address is not yet listed. Credentials come from the two
// parameters or, once the server has sent its Basic challenge
// (ServerState::basicChallengeSent, one flag for the whole server), from the
// request's "Authorization: Basic" header.
// Accepted: the address is listed, "User Name and Password Accepted".
// Otherwise the 401 page: the challenge when none was due yet, else the
// rejection.
class ConnectCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// logout: takes the address off the login list.
class LogoutCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// The user name compared without regard to ASCII case, the password against
// the stored hash (exact, in constant time). The password is always checked,
// so the time taken does not tell whether the user name was right.
bool CredentialsMatch(const AccessSettings& account, std::string_view user_name,
                      std::string_view password);

// Splits decoded Basic credentials at the first ":": the user name before it,
// the password everything after it (colons included); without a colon the
// whole text is the user name and the password is empty.
void SplitCredentials(std::string_view credentials, std::string* user_name, std::string* password);
