/*
 * Answers questions about a file by looking its tags up in the cache and copying text into buffers
 * the caller owns. The extended answer matches a field name against a table and fetches that one
 * field; the basic answer gives the length and a display title. Both end in CopyTerminated, which
 * keeps the text within the buffer.
 */
#include "host/file_info.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace host {
namespace {

enum class Field { kArtist, kTitle, kAlbum, kTrack, kYear, kComment, kGenre };

struct FieldName {
  std::string_view name;
  Field field;
};

constexpr std::array<FieldName, 7> kFields = {{{"artist", Field::kArtist},
                                               {"title", Field::kTitle},
                                               {"album", Field::kAlbum},
                                               {"track", Field::kTrack},
                                               {"year", Field::kYear},
                                               {"comment", Field::kComment},
                                               {"genre", Field::kGenre}}};

// Numbers are formatted into number[], which must outlive the result; 0
// means no number and gives the empty text.
std::string_view FieldText(const TrackInfo& info, Field field, char (&number)[16]) {
  // Ten digits are the most a 32-bit unsigned needs, so 16 bytes hold them and the terminator.
  const auto format = [&number](unsigned n) {
    if (n == 0) return std::string_view();
    const int len = std::snprintf(number, sizeof number, "%u", n);
    return std::string_view(number, static_cast<std::size_t>(len));
  };
  switch (field) {
    case Field::kArtist: return info.artist;
    case Field::kTitle: return info.title;
    case Field::kAlbum: return info.album;
    case Field::kTrack: return format(info.track);
    case Field::kYear: return format(info.year);
    case Field::kComment: return info.comment;
    case Field::kGenre: return info.genre;
  }
  return {};
}

}  // namespace

// A capacity of 0 would wrap capacity - 1 to a huge size, so callers check for it first.
void CopyTerminated(char* buffer, std::size_t capacity, std::string_view text) {
  std::size_t n = std::min(text.size(), capacity - 1);
  // Only a cut text needs the step back, and only then is text[n] inside it. "né" is the bytes 6E
  // C3 A9: with capacity 3, n starts at 2, sees A9, drops to 1 and stops at C3, leaving "n".
  if (n < text.size()) {
    // Step back over continuation bytes so the cut falls between characters.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  // An empty view may have a null data pointer, which memcpy must not be given.
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

LRESULT AnswerExtendedFileInfo(TagCache& tags, const extendedFileInfoStruct& info) {
  if (info.ret == nullptr || info.retlen == 0) return 0;
  const FieldName* known = nullptr;
  if (info.metadata != nullptr) {
    for (const FieldName& f : kFields) {
      if (platform::EqualsNoCase(info.metadata, f.name)) {
        known = &f;
        break;
      }
    }
  }
  if (known == nullptr || info.filename == nullptr) {
    info.ret[0] = '\0';
    // A known field without a file name still counts as answered, with empty text.
    return known ? 1 : 0;
  }
  // Declared here because the view FieldText returns may point into it until the copy is done.
  char number[16];
  CopyTerminated(info.ret, info.retlen, FieldText(tags.Lookup(info.filename), known->field, number));
  return 1;
}

LRESULT AnswerBasicFileInfo(TagCache& tags, basicFileInfoStruct& info) {
  if (info.filename == nullptr) {
    info.length = -1;
    if (info.title != nullptr && info.titlelen > 0) info.title[0] = '\0';
    return 1;
  }
  const TrackInfo& track = tags.Lookup(info.filename);
  info.length = LengthSeconds(track);
  // titlelen is signed, so it is checked before the cast below could turn a negative value into a
  // huge capacity.
  if (info.title != nullptr && info.titlelen > 0) {
    std::string title;
    // The title decides: an artist without a title is passed over for the file's name.
    if (!track.title.empty()) {
      title = track.artist.empty() ? track.title : track.artist + " - " + track.title;
    } else {
      const std::string_view name(info.filename);
      // "/music/a.mp3" gives "a.mp3"; a name without a slash is used whole.
      const std::size_t slash = name.find_last_of('/');
      title = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
    }
    CopyTerminated(info.title, static_cast<std::size_t>(info.titlelen), title);
  }
  return 1;
}

}  // namespace host
