/*
 * Turns a file's tags into the text and length that the file-information operations write into the
 * caller's record. Metadata names that the header's inline matcher does not recognise are searched
 * for here in a table, ignoring case, and numbers are formatted before they go through
 * CopyTerminated. The basic answer sets the length first, then picks one of three title forms.
 * Whole or joined, a text is cut between UTF-8 characters and gets a terminator. No state is kept
 * between calls.
 */
#include "host/player/file_info.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/text.h"

namespace host {
namespace {

struct FieldName {
  std::string_view name;
  TagField field;
};

constexpr std::array<FieldName, 7> kFields = {{{"artist", TagField::kArtist},
                                               {"title", TagField::kTitle},
                                               {"album", TagField::kAlbum},
                                               {"track", TagField::kTrack},
                                               {"year", TagField::kYear},
                                               {"comment", TagField::kComment},
                                               {"genre", TagField::kGenre}}};

// Room for any unsigned number in decimal and a terminator.
constexpr std::size_t kNumberCapacity = 16;

// Numbers are formatted into number[], which must outlive the result; 0
// means no number and gives the empty text.
std::string_view FieldText(const TrackInfo& info, TagField field, char (&number)[kNumberCapacity]) {
  const auto format = [&number](unsigned n) {
    if (n == 0) return std::string_view();
    const int len = std::snprintf(number, sizeof number, "%u", n);
    return std::string_view(number, static_cast<std::size_t>(len));
  };
  switch (field) {
    case TagField::kArtist: return info.artist;
    case TagField::kTitle: return info.title;
    case TagField::kAlbum: return info.album;
    case TagField::kTrack: return format(info.track);
    case TagField::kYear: return format(info.year);
    case TagField::kComment: return info.comment;
    case TagField::kGenre: return info.genre;
    case TagField::kUnknown: break;
  }
  // Reached for kUnknown, which gives the empty text, like an absent tag.
  return {};
}

// CopyTerminated of the pieces joined, without building the joined text.
void CopyJoined(char* buffer, std::size_t capacity,
                std::initializer_list<std::string_view> pieces) {
  // Capacity must be above 0, or capacity - 1 would wrap round. Example: pieces of 6, 3 and 4
  // bytes make total 13; with capacity 11, 11 bytes are copied and n starts at 10. If byte 10
  // continues a character begun at byte 9, n steps back to 9 and the terminator replaces that
  // character's first byte.
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  // When the text is cut, the first byte left out is copied too (it lands
  // where the terminator goes), to see whether the cut splits a character.
  const std::size_t copy = std::min(total, capacity);
  std::size_t written = 0;
  for (std::string_view piece : pieces) {
    const std::size_t take = std::min(piece.size(), copy - written);
    if (take > 0) std::memcpy(buffer + written, piece.data(), take);
    written += take;
  }
  std::size_t n = std::min(total, capacity - 1);
  if (n < total) {
    while (n > 0 && (static_cast<unsigned char>(buffer[n]) & 0xC0) == 0x80) --n;
  }
  buffer[n] = '\0';
}

}  // namespace

TagField ParseTagFieldInAnyCase(const char* metadata) {
  if (metadata == nullptr) return TagField::kUnknown;
  for (const FieldName& f : kFields) {
    if (platform::EqualsNoCase(metadata, f.name)) return f.field;
  }
  return TagField::kUnknown;
}

// The digits live in this frame's array, so they are copied out before it returns.
void WriteNumberField(const TrackInfo& track, TagField field, char* ret, std::size_t retlen) {
  char number[kNumberCapacity];
  CopyTerminated(ret, retlen, FieldText(track, field, number));
}

LRESULT AnswerBasicFileInfo(const TrackInfo& track, basicFileInfoStruct& info) {
  info.length = LengthSeconds(track);
  // The length is already set, so a caller that wants only the length can pass no title buffer.
  if (info.title == nullptr || info.titlelen <= 0) return 1;
  const auto capacity = static_cast<std::size_t>(info.titlelen);
  if (!track.title.empty()) {
    if (track.artist.empty()) {
      CopyTerminated(info.title, capacity, track.title);
    } else {
      CopyJoined(info.title, capacity, {track.artist, " - ", track.title});
    }
    return 1;
  }
  // Untitled, even if an artist is known: the text after the last slash, or the whole name when it
  // has none.
  const std::string_view name(info.filename);
  const std::size_t slash = name.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  CopyTerminated(info.title, capacity, base);
  return 1;
}

}  // namespace host
