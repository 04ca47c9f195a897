#include "plugin/settings/song_field_lists.h"

#include <string>

#include "platform/text.h"

namespace {

constexpr const char* kFieldNames[kSongFieldCount] = {
    "playlist_id", "song_artist", "song_title", "song_album",    "song_filename",
    "song_length", "song_track",  "song_year",  "song_comments", "song_genre",
};

// What the player calls each tag; the other three fields are not tags.
constexpr const char* kFieldMetadata[kSongFieldCount] = {
    nullptr, "artist", "title", "album", nullptr, nullptr, "track", "year", "comment", "genre",
};

// In InfoKind order: the matching position becomes the kind, which then indexes lists_.
constexpr const char* kInfoNames[] = {"id", "basic", "extended", "filename"};

bool IsField(int field) { return field >= 0 && field < kSongFieldCount; }

}  // namespace

const char* SongFieldName(int field) { return IsField(field) ? kFieldNames[field] : ""; }

const char* SongFieldMetadata(int field) {
  return IsField(field) ? kFieldMetadata[field] : nullptr;
}

SongFieldLists::SongFieldLists() {
  lists_[INFO_ID] = {FIELD_PLAYLIST_ID};
  lists_[INFO_BASIC] = {FIELD_PLAYLIST_ID, FIELD_SONG_ARTIST, FIELD_SONG_TITLE, FIELD_SONG_ALBUM};
  lists_[INFO_FILENAME] = {FIELD_SONG_FILENAME};
}

InfoKind SongFieldLists::InfoKindFromName(std::string_view name) {
  for (int kind = 0; kind < 4; ++kind) {
    if (platform::EqualsNoCase(name, kInfoNames[kind])) return static_cast<InfoKind>(kind);
  }
  return INFO_BASIC;
}

const SongFieldLists::FieldList& SongFieldLists::FieldListFor(std::string_view info) const {
  return lists_[InfoKindFromName(info)];
}

int SongFieldLists::FieldFromName(std::string_view name) {
  for (int field = 0; field < kSongFieldCount; ++field) {
    if (platform::EqualsNoCase(name, kFieldNames[field])) return field;
  }
  return -1;
}

std::string SongFieldLists::FieldToken(int field) {
  if (!IsField(field)) return std::string();
  return std::string("$") + kFieldNames[field] + "$";
}

std::string SongFieldLists::ParseExtendedFormat(std::string_view text) {
  FieldList& extended = lists_[INFO_EXTENDED];
  // Swapping with an empty vector also frees the old list's storage, which clear() would keep.
  FieldList().swap(extended);

  bool inside = false;
  bool too_long = false;
  std::string name;
  for (char c : text) {
    if (!inside) {
      // Text between tokens is not part of the format.
      if (c == '$') {
        inside = true;
        name.clear();
        too_long = false;
      }
      continue;
    }
    // In "$$song_title$" the second '$' closes an empty token, song_title is then skipped as
    // outside text, and the last '$' opens a token that is dropped, so the list stays empty.
    if (c == '$') {
      // Every '$' closes an open token, so "$a$$b$" is two tokens.
      const int field = too_long ? -1 : FieldFromName(name);
      if (field >= 0) extended.push_back(static_cast<SongField>(field));
      inside = false;
    } else if (name.size() < kMaxNameLength) {
      // A name of 25 characters is still looked up; the 26th sets too_long instead, so name stops
      // growing however long the token runs.
      name.push_back(c);
    } else {
      too_long = true;  // no field has so long a name
    }
  }
  // A token still open at the end is dropped.

  std::string normalised;
  // Built from the list, not the text, so parsing the result again gives the same list and the
  // same text.
  for (SongField field : extended) normalised += FieldToken(field);
  return normalised;
}
