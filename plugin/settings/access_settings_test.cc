/*
 * Checks how the account's name and password are taken, cut, hashed and stored. The first tests
 * call the setters on a record in memory; the AccessFileTest ones write settings text, load it,
 * and look at the record or at what a save puts back. Access narrows loading and saving to the
 * account's own rows. Each Access that loads or saves goes through Point first, and a second one
 * stands for the next start.
 */
#include "plugin/settings/access_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/file.h"
#include "plugin/settings/password_hash.h"
#include "testing/settings_file_fixture.h"

namespace {

// The one group's rows of the settings table, loaded and saved alone.
struct Access : Settings {
  void Load() { LoadFields(*this, IniStore::Snapshot(file), SettingsGroup::kAccess); }
  void Save() {
    IniStore::WriteBatch batch(file);
    SaveFields(*this, batch, SettingsGroup::kAccess);
    // A refused write fails here, rather than showing up later as an old value read back.
    EXPECT_TRUE(batch.Commit());
  }
};

TEST(AccessSettingsTest, ValuesBeforeLoading) {
  Access a;
  EXPECT_FALSE(a.access.bIsPluginEnabled);
  EXPECT_FALSE(a.access.bRequireLogin);
  EXPECT_STREQ(a.access.szUserName, "");
  EXPECT_TRUE(a.access.PasswordHash().empty());
  // No password at all yet: nothing checks, the default included.
  EXPECT_FALSE(a.access.CheckPassword(AccessSettings::kDefaultPassword));
  // The empty candidate is the one an unset hash would match if the two were simply compared as
  // texts.
  EXPECT_FALSE(a.access.CheckPassword(""));
}

TEST(AccessSettingsTest, UserNameDefaultAndCut) {
  // Must outlive cases, whose stored pointers lead into its buffer.
  const std::string thirty(30, 'u');
  const struct {
    std::string text;
    const char* stored;
  } cases[] = {
      {"", "admin"},
      {"bob", "bob"},
      {thirty, thirty.c_str()},
      {thirty + "xyz", thirty.c_str()},
      {std::string("\0bob", 4), "admin"},
      {std::string("al\0ice", 6), "al"},
  };
  // The two texts with a NUL are built with explicit lengths so that they keep it. The name ends
  // at the NUL: "\0bob" counts as empty and gives "admin", "al\0ice" gives "al".
  for (const auto& c : cases) {
    Access a;
    std::memset(a.access.szUserName, 'z', sizeof a.access.szUserName);  // must be terminated anew
    a.access.SetUserName(c.text);
    EXPECT_STREQ(a.access.szUserName, c.stored) << c.text;
  }
}

TEST(AccessSettingsTest, PasswordKeepsOnlyAHash) {
  Access a;
  a.access.SetPassword("s3cret");
  EXPECT_TRUE(IsPasswordHash(a.access.PasswordHash()));
  EXPECT_EQ(a.access.PasswordHash().find("s3cret"), std::string::npos);
  EXPECT_TRUE(a.access.CheckPassword("s3cret"));
  EXPECT_FALSE(a.access.CheckPassword("S3CRET"));
  EXPECT_FALSE(a.access.CheckPassword("s3cre"));
  EXPECT_FALSE(a.access.CheckPassword(AccessSettings::kDefaultPassword));

  // An empty text replaces "s3cret" with the default password; it neither keeps the old one nor
  // lets an empty candidate in.
  a.access.SetPassword("");
  EXPECT_TRUE(a.access.CheckPassword(AccessSettings::kDefaultPassword));
  EXPECT_FALSE(a.access.CheckPassword("s3cret"));
  EXPECT_FALSE(a.access.CheckPassword(""));
}

TEST(AccessSettingsTest, PasswordIsCutToItsCapacity) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  Access a;
  // 34 characters go in and the first 30 count. The candidate is not cut the same way, so the full
  // 34 fail, and 29 fail too, which puts the cut at exactly 30.
  a.access.SetPassword(thirty + "4567");
  EXPECT_TRUE(a.access.CheckPassword(thirty));
  EXPECT_FALSE(a.access.CheckPassword(thirty + "4567"));
  EXPECT_FALSE(a.access.CheckPassword(thirty.substr(0, 29)));
}

class AccessFileTest : public settings_test::SettingsFileTest {
 protected:
  AccessFileTest() { Point(access_); }

  Access access_;
};

TEST_F(AccessFileTest, NoFileGivesTheDefaultAccount) {
  // Loading without a file still fills in the account, unlike a record never loaded, whose name is
  // empty and which accepts no password.
  access_.Load();
  EXPECT_FALSE(access_.access.bIsPluginEnabled);
  EXPECT_FALSE(access_.access.bRequireLogin);
  EXPECT_STREQ(access_.access.szUserName, "admin");
  EXPECT_TRUE(access_.access.CheckPassword(AccessSettings::kDefaultPassword));
}

TEST_F(AccessFileTest, EmptyValuesGiveTheDefaultAccount) {
  WriteSection("USERNAME=\nPASSWORD=\n");
  access_.Load();
  EXPECT_STREQ(access_.access.szUserName, "admin");
  EXPECT_TRUE(access_.access.CheckPassword(AccessSettings::kDefaultPassword));
}

TEST_F(AccessFileTest, LegacyPlainPasswordIsAcceptedAndWrittenBackHashed) {
  WriteSection("ENABLED=1\nREQUIRE_LOGIN=1\nUSERNAME=bob\nPASSWORD=Old Secret\n");
  access_.Load();
  EXPECT_TRUE(access_.access.bIsPluginEnabled);
  EXPECT_TRUE(access_.access.bRequireLogin);
  EXPECT_STREQ(access_.access.szUserName, "bob");
  EXPECT_TRUE(access_.access.CheckPassword("Old Secret"));
  EXPECT_FALSE(access_.access.CheckPassword("old secret"));
  EXPECT_FALSE(access_.access.CheckPassword(AccessSettings::kDefaultPassword));

  access_.Save();
  const std::string stored = Value("PASSWORD");
  EXPECT_TRUE(IsPasswordHash(stored)) << stored;
  std::string file;
  // An unread file would leave the text empty, and the search below would pass without proving
  // anything.
  ASSERT_TRUE(platform::ReadWholeFile(Path().c_str(), &file));
  EXPECT_EQ(file.find("Old Secret"), std::string::npos);

  // The next start takes the hash as it is.
  Access next;
  Point(next);
  next.Load();
  // Equal hashes show that the stored hash was not taken for a plain password, cut to 30
  // characters and hashed again, which would lock the user out.
  EXPECT_EQ(next.access.PasswordHash(), stored);
  EXPECT_TRUE(next.access.CheckPassword("Old Secret"));
}

TEST_F(AccessFileTest, LegacyPlainPasswordKeepsItsFirstThirtyCharacters) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  WriteSection("PASSWORD=" + thirty + "4567\n");
  access_.Load();
  EXPECT_TRUE(access_.access.CheckPassword(thirty));
  EXPECT_FALSE(access_.access.CheckPassword(thirty + "4567"));
}

TEST_F(AccessFileTest, AUserNameOfThirtyCharactersSurvivesSaveAndLoad) {
  const std::string name = "a-user-name-of-30-characters.x";
  // Keeps the literal at the limit: a longer name would be cut, a shorter one would not test the
  // last place.
  ASSERT_EQ(name.size(), 30u);
  access_.access.SetUserName(name);
  access_.access.SetPassword("pw");
  access_.Save();
  Access loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_EQ(std::string(loaded.access.szUserName), name);
  EXPECT_TRUE(loaded.access.CheckPassword("pw"));
}

TEST_F(AccessFileTest, EnabledFiveLoadsOnAndIsWrittenBackAsOne) {
  // Any value but zero is on, negative ones included. The record keeps only a bool, so 5 and -2
  // both come back as 1.
  WriteSection("ENABLED=5\nREQUIRE_LOGIN=-2\n");
  access_.Load();
  EXPECT_TRUE(access_.access.bIsPluginEnabled);
  EXPECT_TRUE(access_.access.bRequireLogin);
  access_.Save();
  EXPECT_EQ(Value("ENABLED"), "1");
  EXPECT_EQ(Value("REQUIRE_LOGIN"), "1");
}

}  // namespace
