/*
 * Puts a client's address on the login list or takes it off. A connect request is tried first with
 * the credentials in its query; if they fail, the server-wide flag decides whether to send the
 * challenge or to read the Authorization header. A header login therefore needs an earlier request
 * that set the flag.
 */
#include "plugin/commands/login_commands.h"

#include "platform/text.h"
#include "plugin/commands/base64.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/server/server_state.h"
#include "plugin/settings/plugin_state.h"

namespace {

constexpr const char* kAccepted = "User Name and Password Accepted";
constexpr const char* kLoggedOut = "User Has Successfully Logged Out";
constexpr const char* kCannotLogOut = "User Cannot Log Out";

}  // namespace

bool CredentialsMatch(const AccessSettings& account, std::string_view user_name,
                      std::string_view password) {
  // Two separate statements, because a single && over both calls would skip the password check
  // after a wrong user name.
  bool user_ok = platform::EqualsNoCase(user_name, account.szUserName);
  bool password_ok = account.CheckPassword(password);
  return user_ok && password_ok;
}

// The view must not point into *user_name, which is overwritten before the password part is read.
void SplitCredentials(std::string_view credentials, std::string* user_name, std::string* password) {
  std::size_t colon = credentials.find(':');
  if (colon == std::string_view::npos) {
    user_name->assign(credentials);
    password->clear();
    return;
  }
  user_name->assign(credentials.substr(0, colon));
  password->assign(credentials.substr(colon + 1));
}

void ConnectCommand::Execute(PluginState& state) {
  const std::string user_parameter = ExtractBetween(request_.szAction, "&username=", "&");
  const std::string password_parameter = ExtractBetween(request_.szAction, "&password=", "&");
  if (CredentialsMatch(state.access, user_parameter, password_parameter)) {
    // This path leaves basicChallengeSent alone, so a challenge already sent stays open.
    state.lists.loginList.Add(request_.nPeerAddr);
    writer_.SendMessagePage(kAccepted);
    return;
  }
  // One flag for the whole server; outside one (no server state) every
  // request is the first.
  ServerState fresh;
  ServerState& server = request_.server != nullptr ? *request_.server : fresh;
  if (!server.basicChallengeSent) {
    // A browser answers the challenge by asking its user and sending the
    // request again with the header; a header sent unasked is not read.
    server.basicChallengeSent = true;
    writer_.SendAuthFailurePage();
    return;
  }
  const std::string authorization = ExtractBetween(request_.szRaw, "Authorization: Basic ", "\n");
  std::string credentials;
  std::string user_name;
  std::string password;
  // A header that does not decode and one with wrong credentials end in the same page with the
  // flag still set, so the next header is read without a new challenge.
  if (DecodeBase64Credentials(authorization, &credentials)) {
    SplitCredentials(credentials, &user_name, &password);
    if (CredentialsMatch(state.access, user_name, password)) {
      // After this, the next connect without valid parameters is challenged first, even if it
      // brings a header.
      server.basicChallengeSent = false;
      state.lists.loginList.Add(request_.nPeerAddr);
      writer_.SendMessagePage(kAccepted);
      return;
    }
  }
  writer_.SendAuthFailurePage();
}

void LogoutCommand::Execute(PluginState& state) {
  bool removed = state.lists.loginList.Remove(request_.nPeerAddr);
  writer_.SendMessagePage(removed ? kLoggedOut : kCannotLogOut);
}
