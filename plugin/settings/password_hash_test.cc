/*
 * Checks the three password functions together: a hash is made, recognised as a hash, and then
 * tried against right and wrong candidates. Making a hash is deliberately slow, so the tests make
 * few of them and reuse each for many checks.
 */
#include "plugin/settings/password_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PasswordHashTest, HashIsSaltedSelfDescribingAndVerifies) {
  const std::string a = HashPassword("SWITCHit");
  const std::string b = HashPassword("SWITCHit");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.rfind("$argon2id$", 0), 0u) << a;
  EXPECT_NE(a, b);  // a fresh salt each time
  EXPECT_EQ(a.find("SWITCHit"), std::string::npos);
  EXPECT_TRUE(IsPasswordHash(a));
  EXPECT_TRUE(VerifyPassword(a, "SWITCHit"));
  EXPECT_TRUE(VerifyPassword(b, "SWITCHit"));
}

TEST(PasswordHashTest, OnlyTheExactPasswordVerifies) {
  const std::string hash = HashPassword("SWITCHit");
  for (const char* wrong : {"switchit", "SWITCHIT", "SWITCHi", "SWITCHit ", " SWITCHit", ""}) {
    EXPECT_FALSE(VerifyPassword(hash, wrong)) << '"' << wrong << '"';
  }
  // An empty password is hashed like another one. Its hash is not the empty string, which is what
  // HashPassword returns on failure.
  const std::string empty = HashPassword("");
  EXPECT_TRUE(VerifyPassword(empty, ""));
  EXPECT_FALSE(VerifyPassword(empty, "x"));
}

TEST(PasswordHashTest, PlainTextsAreNotHashes) {
  const std::string hash = HashPassword("pw");
  std::string damaged = hash;
  // The last field encodes 32 bytes in 43 characters, so the 30th from the end lies inside it.
  damaged[damaged.size() - 30] = '!';  // not base64
  // The texts come ever closer to a hash. The first 40 characters end ten into the salt, and the
  // last text is a whole hash followed by a NUL and "x". A decoder of C strings would stop at that
  // NUL and accept it, which is why IsPasswordHash looks for one first.
  for (const std::string& text :
       {std::string(""), std::string("SWITCHit"), std::string("$argon2id$"),
        std::string("$argon2id$v=19$m=4096,t=3,p=1$"), hash.substr(0, 40), damaged,
        hash + std::string(1, '\0') + "x"}) {
    EXPECT_FALSE(IsPasswordHash(text)) << text;
    // Nothing that is not a hash lets a password in, not even itself.
    EXPECT_FALSE(VerifyPassword(text, text)) << text;
    EXPECT_FALSE(VerifyPassword(text, "pw")) << text;
  }
}

}  // namespace
