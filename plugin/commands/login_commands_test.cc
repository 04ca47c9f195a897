/*
 * Sends connect and logout requests through the command fixture and checks the answer page, the
 * login list and the challenge flag. The list and the flag outlive a request, so the table tests
 * set both before each case; otherwise one case would decide the next. The splitting of
 * credentials is also tested directly, without a request.
 */
#include "plugin/commands/login_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/basic_auth.h"
#include "testing/command_fixture.h"

namespace {

using command_test::CommandTest;
using command_test::kPeer;
using command_test::Page;

// Spelled out here, so a change to the text in the command makes the tests fail.
constexpr const char* kAccepted = "User Name and Password Accepted";
constexpr const char* kRejected = "Username and/or Password not accepted.";

using testing_support::Base64;
using testing_support::BasicAuthorization;

class LoginTest : public CommandTest {};

// The default account: admin / SWITCHit.
TEST_F(LoginTest, ConnectByParametersOrByTheHeaderAfterTheChallenge) {
  // A login by header clears the flag, one by parameters leaves it as it was, and every refusal
  // ends with it set. The two zero-byte cases pass their length, 14 characters plus the NUL being
  // 15 and "tail" making 19, because a string built from the bare literal would stop at the NUL.
  const struct {
    const char* name;
    bool challenge_before;
    std::string query;
    std::string headers;
    bool accepted;  // else the 401 page
    bool challenge_after;
  } cases[] = {
      {"user name in any case", false, "connect&username=ADMIN&password=SWITCHit", "", true, false},
      {"parameters leave the flag set", true, "connect&username=admin&password=SWITCHit", "", true,
       true},
      {"password is exact", false, "connect&username=admin&password=switchit", "", false, true},
      {"no parameters: the challenge", false, "connect", "", false, true},
      {"no header after the challenge", true, "connect", "", false, true},
      {"header after the challenge", true, "connect", BasicAuthorization("admin:SWITCHit"), true,
       false},
      {"header marker in any case", true, "connect",
       "authorization: basic " + Base64("Admin:SWITCHit") + "\r\n", true, false},
      {"header before the challenge is not read", false, "connect",
       BasicAuthorization("admin:SWITCHit"), false, true},
      {"wrong parameters, right header", true, "connect&username=admin&password=x",
       BasicAuthorization("admin:SWITCHit"), true, false},
      {"header with the wrong password", true, "connect", BasicAuthorization("admin:SWITCHIT"),
       false, true},
      {"header without a colon", true, "connect", BasicAuthorization("adminSWITCHit"), false, true},
      {"header with a bad character", true, "connect", "Authorization: Basic YW-taW46\r\n", false,
       true},
      // Credentials holding a zero byte are refused, not cut there: a
      // comparison that stops at the NUL would take them.
      {"a zero byte and more after the password", true, "connect",
       BasicAuthorization(std::string("admin:SWITCHit\0tail", 19)), false, true},
      {"a zero byte after the password", true, "connect",
       BasicAuthorization(std::string("admin:SWITCHit\0", 15)), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An address left over from an accepted case would make a refused one look logged in.
    state.lists.loginList.Clear();
    server_state.basicChallengeSent = c.challenge_before;
    Page page = Run(c.query, c.headers);
    if (c.accepted) {
      EXPECT_EQ(page.status, 200);
      EXPECT_EQ(page.kind, "message");
      EXPECT_EQ(page.message, kAccepted);
    } else {
      // The first challenge and a rejected login give the same page; only the flag tells which of
      // them took place.
      EXPECT_EQ(page.status, 401);
      EXPECT_EQ(page.kind, "auth");
      EXPECT_EQ(page.message, kRejected);
      EXPECT_NE(last_answer.find("WWW-Authenticate: Basic realm=\"Quelvar\"\n"), std::string::npos);
    }
    EXPECT_EQ(state.lists.loginList.Contains(kPeer), c.accepted);
    EXPECT_EQ(server_state.basicChallengeSent, c.challenge_after);
  }
}

TEST_F(LoginTest, BasicPasswordIsEverythingAfterTheFirstColon) {
  const struct {
    const char* password;
    const char* credentials;
    bool accepted;
  } cases[] = {
      {"pa:ss:word", "admin:pa:ss:word", true},
      {"pa:ss:word", "admin:pa", false},
      {"pa:ss:word", "admin:pa:ss:word:", false},
      // A password holding "}Qq" is not cut there.
      {"a}Qqb", "admin:a}Qqb", true},
      {"a}Qqb", "admin:a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.credentials);
    state.access.SetPassword(c.password);
    state.lists.loginList.Clear();
    // Needed for each case, since an accepted login clears the flag and the next header would then
    // go unread.
    server_state.basicChallengeSent = true;
    Page page = Run("connect", BasicAuthorization(c.credentials));
    EXPECT_EQ(page.status, c.accepted ? 200 : 401);
    EXPECT_EQ(state.lists.loginList.Contains(kPeer), c.accepted);
  }
}

TEST_F(LoginTest, ShortCredentialsAreCheckedLikeAnyOther) {
  state.access.SetUserName("a");
  state.access.SetPassword("b");
  // Set once for all three requests: the two refusals leave the flag set, so the third header is
  // still read. In "a:" the password is empty, which does not match "b".
  server_state.basicChallengeSent = true;
  EXPECT_EQ(Run("connect", BasicAuthorization("a:c")).status, 401);
  EXPECT_EQ(Run("connect", BasicAuthorization("a:")).status, 401);
  EXPECT_EQ(Run("connect", BasicAuthorization("a:b")).message, kAccepted);
}

TEST_F(LoginTest, LogoutTwice) {
  // Listed directly, so the test does not depend on connect.
  state.lists.loginList.Add(kPeer);
  EXPECT_EQ(Run("logout").message, "User Has Successfully Logged Out");
  EXPECT_FALSE(state.lists.loginList.Contains(kPeer));
  EXPECT_EQ(Run("logout").message, "User Cannot Log Out");
}

TEST_F(LoginTest, LogoutLeavesOtherAddressesListed) {
  // The first octet sits in the lowest byte: from low to high the bytes are C0, A8, 00 and 05.
  const std::uint32_t other = 0x0500A8C0;  // 192.168.0.5
  state.lists.loginList.Add(kPeer);
  state.lists.loginList.Add(other);
  // The fixture's request comes from kPeer, so only that address may leave the list.
  Run("logout");
  EXPECT_TRUE(state.lists.loginList.Contains(other));
}

TEST(SplitCredentials, UserNameBeforeTheFirstColonPasswordAfterIt) {
  const struct {
    const char* text;
    const char* user;
    const char* password;
  } cases[] = {
      {"admin:SWITCHit", "admin", "SWITCHit"},
      {"admin:a:b", "admin", "a:b"},
      {"admin", "admin", ""},
      {":pw", "", "pw"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Both start filled, so a case that expects an empty string proves that the function overwrote
    // the old text.
    std::string user = "x";
    std::string password = "x";
    SplitCredentials(c.text, &user, &password);
    EXPECT_EQ(user, c.user) << c.text;
    EXPECT_EQ(password, c.password) << c.text;
  }
}

}  // namespace
