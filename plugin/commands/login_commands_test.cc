#include "plugin/commands/login_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/commands/command_test_support.h"

namespace {

using command_test::CommandTest;
using command_test::kPeer;
using command_test::Page;

constexpr const char* kAccepted = "User Name and Password Accepted";
constexpr const char* kRejected = "Username and/or Password not accepted.";

std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

std::string BasicHeader(const std::string& credentials) {
  return "Authorization: Basic " + Base64(credentials) + "\r\n";
}

class LoginTest : public CommandTest {};

// The default account: admin / SWITCHit.
TEST_F(LoginTest, ConnectByParametersOrByTheHeaderAfterTheChallenge) {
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
      {"header after the challenge", true, "connect", BasicHeader("admin:SWITCHit"), true, false},
      {"header marker in any case", true, "connect",
       "authorization: basic " + Base64("Admin:SWITCHit") + "\r\n", true, false},
      {"header before the challenge is not read", false, "connect", BasicHeader("admin:SWITCHit"),
       false, true},
      {"wrong parameters, right header", true, "connect&username=admin&password=x",
       BasicHeader("admin:SWITCHit"), true, false},
      {"header with the wrong password", true, "connect", BasicHeader("admin:SWITCHIT"), false,
       true},
      {"header without a colon", true, "connect", BasicHeader("adminSWITCHit"), false, true},
      {"header with a bad character", true, "connect", "Authorization: Basic YW-taW46\r\n", false,
       true},
      {"text ends at a zero byte", true, "connect",
       BasicHeader(std::string("admin:SWITCHit\0tail", 19)), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.loginList.Clear();
    state.basicChallengeSent = c.challenge_before;
    Page page = Run(c.query, c.headers);
    if (c.accepted) {
      EXPECT_EQ(page.status, 200);
      EXPECT_EQ(page.kind, "message");
      EXPECT_EQ(page.message, kAccepted);
    } else {
      EXPECT_EQ(page.status, 401);
      EXPECT_EQ(page.kind, "auth");
      EXPECT_EQ(page.message, kRejected);
      EXPECT_NE(last_answer.find("WWW-Authenticate: Basic realm=\"Quelvar\"\n"), std::string::npos);
    }
    EXPECT_EQ(state.loginList.Contains(kPeer), c.accepted);
    EXPECT_EQ(state.basicChallengeSent, c.challenge_after);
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
    state.SetPassword(c.password);
    state.loginList.Clear();
    state.basicChallengeSent = true;
    Page page = Run("connect", BasicHeader(c.credentials));
    EXPECT_EQ(page.status, c.accepted ? 200 : 401);
    EXPECT_EQ(state.loginList.Contains(kPeer), c.accepted);
  }
}

TEST_F(LoginTest, ShortCredentialsAreCheckedLikeAnyOther) {
  state.SetUserName("a");
  state.SetPassword("b");
  state.basicChallengeSent = true;
  EXPECT_EQ(Run("connect", BasicHeader("a:c")).status, 401);
  EXPECT_EQ(Run("connect", BasicHeader("a:")).status, 401);
  EXPECT_EQ(Run("connect", BasicHeader("a:b")).message, kAccepted);
}

TEST_F(LoginTest, LogoutTwice) {
  state.loginList.Add(kPeer);
  EXPECT_EQ(Run("logout").message, "User Has Successfully Logged Out");
  EXPECT_FALSE(state.loginList.Contains(kPeer));
  EXPECT_EQ(Run("logout").message, "User Cannot Log Out");
}

TEST_F(LoginTest, LogoutLeavesOtherAddressesListed) {
  const std::uint32_t other = 0x0500A8C0;  // 192.168.0.5
  state.loginList.Add(kPeer);
  state.loginList.Add(other);
  Run("logout");
  EXPECT_TRUE(state.loginList.Contains(other));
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
    std::string user = "x";
    std::string password = "x";
    SplitCredentials(c.text, &user, &password);
    EXPECT_EQ(user, c.user) << c.text;
    EXPECT_EQ(password, c.password) << c.text;
  }
}

}  // namespace
