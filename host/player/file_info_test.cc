// The answers' own rules, without a player: which metadata names ask for
// which field, and how a basic-information title is cut.
#include "host/player/file_info.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(ParseTagFieldTest, NamesAnyCaseAndNothingElse) {
  struct Case {
    const char* name;
    TagField field;
  };
  const Case cases[] = {
      {"artist", TagField::kArtist},
      {"title", TagField::kTitle},
      {"album", TagField::kAlbum},
      {"track", TagField::kTrack},
      {"year", TagField::kYear},
      {"comment", TagField::kComment},
      {"genre", TagField::kGenre},
      {"ARTIST", TagField::kArtist},
      {"Title", TagField::kTitle},
      {"aLBUM", TagField::kAlbum},
      {"tRaCk", TagField::kTrack},
      {"YEAR", TagField::kYear},
      {"Comment", TagField::kComment},
      {"GENRE", TagField::kGenre},
      // Prefixes, longer names and look-alikes of the names are no fields.
      {"", TagField::kUnknown},
      {"a", TagField::kUnknown},
      {"artis", TagField::kUnknown},
      {"artists", TagField::kUnknown},
      {"albums", TagField::kUnknown},
      {"titl", TagField::kUnknown},
      {"tracks", TagField::kUnknown},
      {"year ", TagField::kUnknown},
      {"bitrate", TagField::kUnknown},
      {"length", TagField::kUnknown},
      {"\xC3\xA4rtist", TagField::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTagField(c.name), c.field) << '"' << c.name << '"';
  EXPECT_EQ(ParseTagField(nullptr), TagField::kUnknown);
}

// The title joins artist and title; a cut falls between characters wherever
// it lands, inside either part or in the separator.
TEST(BasicFileInfoTest, TheJoinedTitleIsCutBetweenCharacters) {
  TrackInfo track;
  track.artist = "Bj\xC3\xB6rk";  // 6 bytes, the fourth character two of them
  track.title = "\xC3\x85sa";     // a two-byte character first
  track.length_ms = 125000;
  struct Case {
    int titlelen;
    const char* expected;
  };
  const Case cases[] = {
      {1, ""},
      {3, "Bj"},
      {4, "Bj"},  // the cut would split the o with diaeresis
      {5, "Bj\xC3\xB6"},
      {8, "Bj\xC3\xB6rk "},
      {10, "Bj\xC3\xB6rk - "},
      {11, "Bj\xC3\xB6rk - "},  // the cut would split the A with ring
      {12, "Bj\xC3\xB6rk - \xC3\x85"},
      {14, "Bj\xC3\xB6rk - \xC3\x85sa"},
      {64, "Bj\xC3\xB6rk - \xC3\x85sa"},
  };
  for (const Case& c : cases) {
    std::string buffer(static_cast<std::size_t>(c.titlelen) + 1, 'x');
    basicFileInfoStruct info{"/music/a.flac", 0, 0, buffer.data(), c.titlelen};
    EXPECT_EQ(AnswerBasicFileInfo(track, info), 1);
    EXPECT_EQ(info.length, 125);
    EXPECT_EQ(buffer.back(), 'x') << "written past titlelen " << c.titlelen;
    EXPECT_STREQ(buffer.c_str(), c.expected) << "titlelen " << c.titlelen;
  }
}

TEST(BasicFileInfoTest, WithoutArtistOrTitle) {
  struct Case {
    const char* artist;
    const char* title;
    const char* expected;
  };
  const Case cases[] = {
      {"", "Song", "Song"},
      {"Artist", "", "a song.flac"},  // no title: the file's name
      {"", "", "a song.flac"},
  };
  for (const Case& c : cases) {
    TrackInfo track;
    track.artist = c.artist;
    track.title = c.title;
    char title[32];
    basicFileInfoStruct info{"/music/folder/a song.flac", 0, 0, title, sizeof title};
    AnswerBasicFileInfo(track, info);
    EXPECT_STREQ(title, c.expected);
    EXPECT_EQ(info.length, -1);
  }
}

}  // namespace
}  // namespace host
