/*
 * Tests the page format, time format, paths and extended song format, first through their setters
 * in memory and then through a settings file. Response narrows the full Settings to this one
 * group, so a test can load and save it without the others taking part. The file tests write a
 * section or save one object, then load a fresh one, which has to be pointed at the folder before
 * Load. Defaults for the paths and the song format come from loading or from setting an empty
 * text, not from construction.
 */
#include "plugin/settings/response_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/settings_file_fixture.h"

namespace {

// The one group's rows of the settings table, loaded and saved alone.
struct Response : Settings {
  // Reads through a snapshot of the file and picks out only this group's rows, so the other
  // settings keep their starting values.
  void Load() { LoadFields(*this, IniStore::Snapshot(file), SettingsGroup::kResponse); }
  // Collects the group's values in a batch and commits it once. A failed commit is reported here,
  // before a later load could make it look like a wrong value.
  void Save() {
    IniStore::WriteBatch batch(file);
    SaveFields(*this, batch, SettingsGroup::kResponse);
    EXPECT_TRUE(batch.Commit());
  }
};

// The fields of the default extended format, in the order of its tokens; the comparisons below
// depend on that order.
const std::vector<SongField> kDefaultFields = {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST,
                                               FIELD_SONG_TITLE, FIELD_SONG_ALBUM};

// The paths and the extended format are empty until something is loaded or set, so code that runs
// before loading cannot count on the defaults.
TEST(ResponseSettingsTest, ValuesBeforeLoading) {
  Response r;
  EXPECT_FALSE(r.response.bLogEnabled);
  EXPECT_EQ(r.response.nResponseFormat, 0);
  EXPECT_EQ(r.response.nTimeFormat, 0);
  EXPECT_STREQ(r.response.szStylesheet, "");
  EXPECT_STREQ(r.response.szLogFile, "");
  EXPECT_STREQ(r.response.szExtendedFormat, "");
  EXPECT_TRUE(r.response.fieldLists.List(INFO_EXTENDED).empty());
}

TEST(ResponseSettingsTest, EmptyPathsTakeTheModuleFolderDefaults) {
  Response r;
  // The folder ends with '/' because the default name is appended to it directly.
  r.file.SetDirectory("/opt/amp/Plugins/");
  r.SetStylesheet("");
  r.SetLogFile("");
  EXPECT_STREQ(r.response.szStylesheet, "/opt/amp/Plugins/Quelvar_HTML/stylesheet.css");
  EXPECT_STREQ(r.response.szLogFile, "/opt/amp/Plugins/Quelvar_Logfile.txt");
  r.SetStylesheet("/srv/my.css");
  r.SetLogFile("log.txt");
  EXPECT_STREQ(r.response.szStylesheet, "/srv/my.css");
  // A relative path is stored as given; the folder is put in front of the default name only.
  EXPECT_STREQ(r.response.szLogFile, "log.txt");
  // A text that a NUL ends at once is empty.
  r.SetLogFile(std::string_view("\0x", 2));
  EXPECT_STREQ(r.response.szLogFile, "/opt/amp/Plugins/Quelvar_Logfile.txt");
}

TEST(ResponseSettingsTest, LongPathsAreCutToTheirCapacity) {
  Response r;
  // 260 + 40 = 300 characters, of which the first 260 must remain.
  const std::string long_path(ResponseSettings::kPathCapacity + 40, 'p');
  r.SetStylesheet(long_path);
  r.SetLogFile(long_path);
  EXPECT_EQ(std::string(r.response.szStylesheet),
            long_path.substr(0, ResponseSettings::kPathCapacity));
  EXPECT_EQ(std::string(r.response.szLogFile),
            long_path.substr(0, ResponseSettings::kPathCapacity));
  // A folder so long that the default does not fit is cut the same way.
  r.file.SetDirectory(std::string(300, 'd') + "/");
  // The folder alone has 301 characters, so the cut at 260 falls inside it and nothing of the
  // default file name is left.
  r.SetStylesheet("");
  EXPECT_EQ(std::strlen(r.response.szStylesheet), ResponseSettings::kPathCapacity);
}

TEST(ResponseSettingsTest, ExtendedFormatStoresTheNormalisedText) {
  Response r;
  r.response.SetExtendedFormat("$Song_Title$ - $song_year$");
  // Tokens are matched whatever their case and stored in lower case, and the " - " between them is
  // dropped, so the stored text holds tokens only.
  EXPECT_STREQ(r.response.szExtendedFormat, "$song_title$$song_year$");
  EXPECT_EQ(r.response.fieldLists.List(INFO_EXTENDED),
            (std::vector<SongField>{FIELD_SONG_TITLE, FIELD_SONG_YEAR}));

  r.response.SetExtendedFormat("");
  EXPECT_STREQ(r.response.szExtendedFormat, "$playlist_id$$song_artist$$song_title$$song_album$");
  EXPECT_EQ(r.response.fieldLists.List(INFO_EXTENDED), kDefaultFields);

  // No valid token: an empty list and an empty stored text.
  r.response.SetExtendedFormat("song_title");
  // Text without a valid token is not the same as empty text: it does not bring back the default.
  EXPECT_STREQ(r.response.szExtendedFormat, "");
  EXPECT_TRUE(r.response.fieldLists.List(INFO_EXTENDED).empty());
}

TEST(ResponseSettingsTest, LongExtendedFormatIsCutBeforeParsing) {
  // 90 tokens of 12 characters: 1080 characters, of which 1023 are kept, so
  // 85 whole tokens and the start of one more, which is left open and dropped.
  std::string text;
  for (int i = 0; i < 90; ++i) text += "$song_title$";
  Response r;
  r.response.SetExtendedFormat(text);
  // 85 tokens take 85 * 12 = 1020 characters, which leaves 3 of the 1023 for the start of the next
  // one, "$so".
  EXPECT_EQ(r.response.fieldLists.List(INFO_EXTENDED).size(), 85u);
  EXPECT_EQ(std::string(r.response.szExtendedFormat), text.substr(0, 85 * 12));
}

using ResponseFileTest = settings_test::SettingsFileTest;

TEST_F(ResponseFileTest, MissingOrEmptyKeysGiveTheDefaults) {
  // Covers both ways of having no value: the stylesheet and format keys are there but empty, while
  // the log file key is missing altogether.
  WriteSection("STYLESHEET=\nEXTENDED_FORMAT=\n");
  Response r;
  Point(r);
  r.Load();
  EXPECT_FALSE(r.response.bLogEnabled);
  EXPECT_EQ(r.response.nResponseFormat, 0);
  EXPECT_EQ(r.response.nTimeFormat, 0);
  EXPECT_EQ(std::string(r.response.szStylesheet), folder() + "Quelvar_HTML/stylesheet.css");
  EXPECT_EQ(std::string(r.response.szLogFile), folder() + "Quelvar_Logfile.txt");
  EXPECT_STREQ(r.response.szExtendedFormat, SongFieldLists::kDefaultExtendedFormat);
  EXPECT_EQ(r.response.fieldLists.List(INFO_EXTENDED), kDefaultFields);
}

TEST_F(ResponseFileTest, SaveThenLoadKeepsEveryValue) {
  Response saved;
  Point(saved);
  // Each value from here on differs from its default, so one that was lost on the way would be
  // noticed after loading.
  saved.response.bLogEnabled = true;
  saved.response.nResponseFormat = 1;
  saved.response.nTimeFormat = 1;
  // The space inside the path must survive, even though spaces around a value are dropped on
  // reading.
  saved.SetStylesheet("/srv/a b.css");
  saved.SetLogFile("/var/log/q.txt");
  saved.response.SetExtendedFormat("$song_genre$$song_length$");
  saved.Save();

  Response loaded;
  Point(loaded);
  loaded.Load();
  EXPECT_TRUE(loaded.response.bLogEnabled);
  EXPECT_EQ(loaded.response.nResponseFormat, 1);
  EXPECT_EQ(loaded.response.nTimeFormat, 1);
  EXPECT_STREQ(loaded.response.szStylesheet, "/srv/a b.css");
  EXPECT_STREQ(loaded.response.szLogFile, "/var/log/q.txt");
  EXPECT_STREQ(loaded.response.szExtendedFormat, "$song_genre$$song_length$");
  EXPECT_EQ(loaded.response.fieldLists.List(INFO_EXTENDED),
            (std::vector<SongField>{FIELD_SONG_GENRE, FIELD_SONG_LENGTH}));
}

// Only a hand-edited file holds a format no choice has; it loads as the
// default, so that pages keep coming (a page format of 7 used to answer with
// nothing at all).
TEST_F(ResponseFileTest, FormatsOutsideTheirValuesLoadAsTheirDefaults) {
  // The two valid values come first, then the nearest numbers outside them (2 and -1), one too
  // large for a 32-bit int, and a text that is no number.
  const struct {
    const char* value;
    int loaded;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 0}, {"7", 0}, {"-1", 0}, {"99999999999", 0}, {"x", 0}};
  for (const auto& c : cases) {
    // Both keys get the same text because both settings accept just 0 and 1 and fall back to 0.
    WriteSection(std::string("OUTPUT_FORMAT=") + c.value + "\nTIME_FORMAT=" + c.value + "\n");
    Response loaded;
    Point(loaded);
    loaded.Load();
    EXPECT_EQ(loaded.response.nResponseFormat, c.loaded) << c.value;
    EXPECT_EQ(loaded.response.nTimeFormat, c.loaded) << c.value;
  }
}

}  // namespace
