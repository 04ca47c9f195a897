// The ten song fields, the four field lists a request can choose with
// "&info=", and the extended-format language that defines the fourth list:
// tokens of a '$', a field name and a '$', such as
// "$playlist_id$$song_artist$". The extended format is a setting, whose
// list is built when it is set.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

enum SongField : int {
  FIELD_PLAYLIST_ID = 0,
  FIELD_SONG_ARTIST = 1,
  FIELD_SONG_TITLE = 2,
  FIELD_SONG_ALBUM = 3,
  FIELD_SONG_FILENAME = 4,
  FIELD_SONG_LENGTH = 5,
  FIELD_SONG_TRACK = 6,
  FIELD_SONG_YEAR = 7,
  FIELD_SONG_COMMENTS = 8,
  FIELD_SONG_GENRE = 9,
};
constexpr int kSongFieldCount = 10;

enum InfoKind : int { INFO_ID = 0, INFO_BASIC = 1, INFO_EXTENDED = 2, INFO_FILENAME = 3 };

// "playlist_id" .. "song_genre"; "" outside 0..9.
const char* SongFieldName(int field);
// The player's metadata name of a tag field ("artist", ...), or null for
// playlist_id, song_filename and song_length.
const char* SongFieldMetadata(int field);

class SongFieldLists {
 public:
  using FieldList = std::vector<SongField>;
  static constexpr const char* kDefaultExtendedFormat =
      "$playlist_id$$song_artist$$song_title$$song_album$";
  static constexpr std::size_t kMaxNameLength = 25;

  // id, basic and filename lists get their fixed contents; extended is empty.
  SongFieldLists();

  // "id", "basic", "extended", "filename" without regard to case; anything
  // else, empty included, gives INFO_BASIC.
  static InfoKind InfoKindFromName(std::string_view name);
  const FieldList& FieldListFor(std::string_view info) const;
  const FieldList& List(InfoKind kind) const { return lists_[kind]; }
  // The field named name (any case), or -1.
  static int FieldFromName(std::string_view name);
  // "$name$" of the field; "" outside 0..9.
  static std::string FieldToken(int field);

  // Rebuilds the extended list from text and returns the normalised text (the
  // tokens of the list, lower case, nothing between them). Unknown names,
  // empty names, names longer than 25 characters and an unclosed token are
  // dropped; repeats are kept.
  std::string ParseExtendedFormat(std::string_view text);

 private:
  std::array<FieldList, 4> lists_;
};
