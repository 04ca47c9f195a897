#include "plugin/settings/song_field_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<SongField>;

TEST(SongFieldsTest, NamesTokensAndMetadata) {
  EXPECT_STREQ(SongFieldName(FIELD_PLAYLIST_ID), "playlist_id");
  EXPECT_STREQ(SongFieldName(FIELD_SONG_COMMENTS), "song_comments");
  EXPECT_STREQ(SongFieldName(FIELD_SONG_GENRE), "song_genre");
  EXPECT_STREQ(SongFieldName(-1), "");
  EXPECT_STREQ(SongFieldName(kSongFieldCount), "");
  EXPECT_EQ(SongFieldLists::FieldToken(FIELD_SONG_TRACK), "$song_track$");
  // 10 is the first number past the last field, song_genre at 9, so this checks the upper bound.
  EXPECT_EQ(SongFieldLists::FieldToken(10), "");
  EXPECT_STREQ(SongFieldMetadata(FIELD_SONG_COMMENTS), "comment");
  EXPECT_STREQ(SongFieldMetadata(FIELD_SONG_ARTIST), "artist");
  EXPECT_EQ(SongFieldMetadata(FIELD_PLAYLIST_ID), nullptr);
  EXPECT_EQ(SongFieldMetadata(FIELD_SONG_FILENAME), nullptr);
  EXPECT_EQ(SongFieldMetadata(FIELD_SONG_LENGTH), nullptr);
  // FieldFromName returns the first match, so the round trip also fails if two fields share a
  // name: the later one would come back as the earlier number.
  for (int field = 0; field < kSongFieldCount; ++field) {
    EXPECT_EQ(SongFieldLists::FieldFromName(SongFieldName(field)), field);
  }
  EXPECT_EQ(SongFieldLists::FieldFromName("SONG_YEAR"), FIELD_SONG_YEAR);
  // Names are compared whole and not trimmed, so one trailing space is enough to miss.
  EXPECT_EQ(SongFieldLists::FieldFromName("song_year "), -1);
  EXPECT_EQ(SongFieldLists::FieldFromName(""), -1);
}

TEST(SongFieldsTest, InfoSelectsAList) {
  SongFieldLists lists;
  lists.ParseExtendedFormat("$song_genre$");
  const struct {
    const char* info;
    InfoKind kind;
    Fields fields;
  } cases[] = {
      {"id", INFO_ID, {FIELD_PLAYLIST_ID}},
      {"Id", INFO_ID, {FIELD_PLAYLIST_ID}},
      {"basic",
       INFO_BASIC,
       {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST, FIELD_SONG_TITLE, FIELD_SONG_ALBUM}},
      {"EXTENDED", INFO_EXTENDED, {FIELD_SONG_GENRE}},
      {"filename", INFO_FILENAME, {FIELD_SONG_FILENAME}},
      {"full",
       INFO_BASIC,
       {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST, FIELD_SONG_TITLE, FIELD_SONG_ALBUM}},
      {"", INFO_BASIC, {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST, FIELD_SONG_TITLE, FIELD_SONG_ALBUM}},
      {"id ",
       INFO_BASIC,
       {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST, FIELD_SONG_TITLE, FIELD_SONG_ALBUM}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SongFieldLists::InfoKindFromName(c.info), c.kind) << c.info;
    EXPECT_EQ(lists.FieldListFor(c.info), c.fields) << c.info;
  }
}

// The default format is a constant that the constructor does not parse, so a new object has no
// extended fields until ParseExtendedFormat is called.
TEST(SongFieldsTest, ExtendedListStartsEmpty) {
  SongFieldLists lists;
  EXPECT_TRUE(lists.List(INFO_EXTENDED).empty());
}

TEST(SongFieldsTest, ParseExtendedFormat) {
  const std::string long_name = "$" + std::string(26, 'a') + "$$song_year$";
  const struct {
    std::string text;
    Fields fields;
    const char* normalised;
  } cases[] = {
      {"$song_title$ by $song_artist$",
       {FIELD_SONG_TITLE, FIELD_SONG_ARTIST},
       "$song_title$$song_artist$"},
      {"$SONG_TITLE$$Song_Year$", {FIELD_SONG_TITLE, FIELD_SONG_YEAR}, "$song_title$$song_year$"},
      {"$song_title$$song_title$",
       {FIELD_SONG_TITLE, FIELD_SONG_TITLE},
       "$song_title$$song_title$"},
      {"$song_titel$$song_year$", {FIELD_SONG_YEAR}, "$song_year$"},
      {"$song_title$$song_artist", {FIELD_SONG_TITLE}, "$song_title$"},
      {"$$song_title$", {}, ""},
      {"song_title", {}, ""},
      {"", {}, ""},
      {"$ song_title$", {}, ""},
      {long_name, {FIELD_SONG_YEAR}, "$song_year$"},
      {"$playlist_id$$song_artist$$song_title$$song_album$",
       {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST, FIELD_SONG_TITLE, FIELD_SONG_ALBUM},
       "$playlist_id$$song_artist$$song_title$$song_album$"},
      {"x$song_length$y$song_filename$z$song_comments$",
       {FIELD_SONG_LENGTH, FIELD_SONG_FILENAME, FIELD_SONG_COMMENTS},
       "$song_length$$song_filename$$song_comments$"},
  };
  for (const auto& c : cases) {
    SongFieldLists lists;
    lists.ParseExtendedFormat("$song_genre$");  // replaced, not added to
    EXPECT_EQ(lists.ParseExtendedFormat(c.text), c.normalised) << c.text;
    EXPECT_EQ(lists.List(INFO_EXTENDED), c.fields) << c.text;
  }
}

}  // namespace
