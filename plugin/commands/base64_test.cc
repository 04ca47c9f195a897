#include "plugin/commands/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeBase64Credentials, FollowsTheCredentialsRules) {
  const struct {
    const char* value;
    bool ok;
    std::string text;
  } cases[] = {
      {"YWRtaW46U1dJVENIaXQ=", true, "admin:SWITCHit"},
      // The header line's carriage return is a leftover under four characters.
      {"YWRtaW46U1dJVENIaXQ=\r", true, "admin:SWITCHit"},
      // Unpadded: the last three characters are left over and ignored.
      {"YWRtaW46U1dJVENIaXQ", true, "admin:SWITCH"},
      // "=" is zero wherever it stands.
      {"Q=FB", true,
       "@\x01"
       "A"},
      // A zero byte among the data fails the value, whether padding ("="
      // in the middle) or an encoded NUL made it; only the padding at the
      // end of the last group is no data.
      {"UQ==UQ==", false, ""},
      {"UQ=A", false, ""},
      {"UQBR", false, ""},
      {"AFFR", false, ""},
      {"UVEA", false, ""},
      {"UQ==", true, "Q"},
      {"UVE=", true, "QQ"},
      {"UVFR", true, "QQQ"},
      {"====", true, ""},
      {"/w==", true, "\xFF"},
      {"", true, ""},
      {"\r", true, ""},
      // A bad character in a complete group fails the whole value...
      {"YW-t", false, ""},
      {"YWRtaW46 U1dJVENIaXQ=", false, ""},
      {"YWRtaW46U1dJVENIaXQ=\r\n\r\n", false, ""},
      // ...but not in the leftover.
      {"YWRt-", true, "adm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string out = "stale";
    EXPECT_EQ(DecodeBase64Credentials(c.value, &out), c.ok);
    EXPECT_EQ(out, c.text);
  }
}

}  // namespace
