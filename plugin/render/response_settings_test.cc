/*
 * Checks how response settings take their values: at construction, through the setters, and from
 * the settings file. The setter tests need no file, since a setter turns its text into the stored
 * value on its own: cut at a NUL, replaced by a default when empty, cut to capacity. The file
 * tests go through Load, which passes the texts it reads to those same setters, so the rules seen
 * in the first group hold for loaded values too.
 */
#include "plugin/render/response_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/settings/settings_file_test_support.h"

namespace {

class Response : public ResponseSettings {};

// What the default extended format parses to, in token order; the order counts, because the
// vectors are compared element by element.
const std::vector<SongField> kDefaultFields = {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST,
                                               FIELD_SONG_TITLE, FIELD_SONG_ALBUM};

TEST(ResponseSettingsTest, ValuesBeforeLoading) {
  Response r;
  EXPECT_FALSE(r.bLogEnabled);
  EXPECT_EQ(r.rememberedVolume, -1);
  EXPECT_EQ(r.nResponseFormat, 0);
  EXPECT_EQ(r.nTimeFormat, 0);
  // Defaults come from the setters, not from construction, so the texts and the field list stay
  // empty until a setter or Load runs.
  EXPECT_STREQ(r.szStylesheet, "");
  EXPECT_STREQ(r.szLogFile, "");
  EXPECT_STREQ(r.szExtendedFormat, "");
  EXPECT_TRUE(r.fieldLists.List(INFO_EXTENDED).empty());
}

TEST(ResponseSettingsTest, EmptyPathsTakeTheModuleFolderDefaults) {
  Response r;
  // Must come before the setters: they join the folder and the default name when called, with no
  // separator added, hence the final slash.
  r.SetDirectory("/opt/amp/Plugins/");
  r.SetStylesheet("");
  r.SetLogFile("");
  EXPECT_STREQ(r.szStylesheet, "/opt/amp/Plugins/Quelvar_HTML/stylesheet.css");
  EXPECT_STREQ(r.szLogFile, "/opt/amp/Plugins/Quelvar_Logfile.txt");
  r.SetStylesheet("/srv/my.css");
  r.SetLogFile("log.txt");
  EXPECT_STREQ(r.szStylesheet, "/srv/my.css");
  EXPECT_STREQ(r.szLogFile, "log.txt");
  // A text that a NUL ends at once is empty.
  r.SetLogFile(std::string_view("\0x", 2));
  EXPECT_STREQ(r.szLogFile, "/opt/amp/Plugins/Quelvar_Logfile.txt");
}

TEST(ResponseSettingsTest, LongPathsAreCutToTheirCapacity) {
  Response r;
  const std::string long_path(ResponseSettings::kPathCapacity + 40, 'p');
  r.SetStylesheet(long_path);
  r.SetLogFile(long_path);
  // The capacity counts characters without the ending NUL, so a cut path is exactly kPathCapacity
  // long.
  EXPECT_EQ(std::string(r.szStylesheet), long_path.substr(0, ResponseSettings::kPathCapacity));
  EXPECT_EQ(std::string(r.szLogFile), long_path.substr(0, ResponseSettings::kPathCapacity));
  // A folder so long that the default does not fit is cut the same way.
  r.SetDirectory(std::string(300, 'd') + "/");
  r.SetStylesheet("");
  EXPECT_EQ(std::strlen(r.szStylesheet), ResponseSettings::kPathCapacity);
}

TEST(ResponseSettingsTest, ExtendedFormatStoresTheNormalisedText) {
  Response r;
  r.SetExtendedFormat("$Song_Title$ - $song_year$");
  // The stored text is rebuilt from the recognised tokens: capitals are lowered and the " - "
  // between the tokens is gone.
  EXPECT_STREQ(r.szExtendedFormat, "$song_title$$song_year$");
  EXPECT_EQ(r.fieldLists.List(INFO_EXTENDED),
            (std::vector<SongField>{FIELD_SONG_TITLE, FIELD_SONG_YEAR}));

  r.SetExtendedFormat("");
  EXPECT_STREQ(r.szExtendedFormat, "$playlist_id$$song_artist$$song_title$$song_album$");
  EXPECT_EQ(r.fieldLists.List(INFO_EXTENDED), kDefaultFields);

  // No valid token: an empty list and an empty stored text.
  r.SetExtendedFormat("song_title");
  // The default is chosen before parsing and only for an empty text, so it does not step in here.
  EXPECT_STREQ(r.szExtendedFormat, "");
  EXPECT_TRUE(r.fieldLists.List(INFO_EXTENDED).empty());
}

TEST(ResponseSettingsTest, LongExtendedFormatIsCutBeforeParsing) {
  // 90 tokens of 12 characters: 1080 characters, of which 1023 are kept, so
  // 85 whole tokens and the start of one more, which is left open and dropped.
  std::string text;
  for (int i = 0; i < 90; ++i) text += "$song_title$";
  Response r;
  r.SetExtendedFormat(text);
  // 85 tokens take 1020 characters; the 3 left over, "$so", have no closing "$".
  EXPECT_EQ(r.fieldLists.List(INFO_EXTENDED).size(), 85u);
  EXPECT_EQ(std::string(r.szExtendedFormat), text.substr(0, 85 * 12));
}

using ResponseFileTest = settings_test::SettingsFileTest;

TEST_F(ResponseFileTest, MissingOrEmptyKeysGiveTheDefaults) {
  // Two keys are present but empty and the rest are absent; both cases must end in the defaults.
  WriteSection("STYLESHEET=\nEXTENDED_FORMAT=\n");
  Response r;
  Point(r);
  r.Load();
  EXPECT_FALSE(r.bLogEnabled);
  EXPECT_EQ(r.nResponseFormat, 0);
  EXPECT_EQ(r.nTimeFormat, 0);
  EXPECT_EQ(std::string(r.szStylesheet), folder() + "Quelvar_HTML/stylesheet.css");
  EXPECT_EQ(std::string(r.szLogFile), folder() + "Quelvar_Logfile.txt");
  EXPECT_STREQ(r.szExtendedFormat, SongFieldLists::kDefaultExtendedFormat);
  EXPECT_EQ(r.fieldLists.List(INFO_EXTENDED), kDefaultFields);
}

TEST_F(ResponseFileTest, SaveThenLoadKeepsEveryValue) {
  Response saved;
  Point(saved);
  saved.bLogEnabled = true;
  saved.nResponseFormat = 1;
  saved.nTimeFormat = 7;  // kept as read, range or not
  saved.SetStylesheet("/srv/a b.css");
  saved.SetLogFile("/var/log/q.txt");
  saved.SetExtendedFormat("$song_genre$$song_length$");
  saved.Save();

  // A second object, so the values can only have come from the file.
  Response loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_TRUE(loaded.bLogEnabled);
  EXPECT_EQ(loaded.nResponseFormat, 1);
  EXPECT_EQ(loaded.nTimeFormat, 7);
  EXPECT_STREQ(loaded.szStylesheet, "/srv/a b.css");
  EXPECT_STREQ(loaded.szLogFile, "/var/log/q.txt");
  EXPECT_STREQ(loaded.szExtendedFormat, "$song_genre$$song_length$");
  // The list itself is not saved; Load rebuilds it by parsing the stored text.
  EXPECT_EQ(loaded.fieldLists.List(INFO_EXTENDED),
            (std::vector<SongField>{FIELD_SONG_GENRE, FIELD_SONG_LENGTH}));
}

}  // namespace
