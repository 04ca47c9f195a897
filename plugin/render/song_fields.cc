#include "plugin/render/song_fields.h"

#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text.h"

namespace {

constexpr const char* kFieldNames[kSongFieldCount] = {
    "playlist_id",   "song_artist", "song_title", "song_album",    "song_filename",
    "song_length",   "song_track",  "song_year",  "song_comments", "song_genre",
};

// What the player calls each tag; the other three fields are not tags.
constexpr const char* kFieldMetadata[kSongFieldCount] = {
    nullptr, "artist", "title", "album", nullptr, nullptr, "track", "year", "comment", "genre",
};

constexpr const char* kInfoNames[] = {"id", "basic", "extended", "filename"};

bool IsField(int field) { return field >= 0 && field < kSongFieldCount; }

}  // namespace

const char* SongFieldName(int field) { return IsField(field) ? kFieldNames[field] : ""; }

const char* SongFieldMetadata(int field) { return IsField(field) ? kFieldMetadata[field] : nullptr; }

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
    if (c == '$') {
      // Every '$' closes an open token, so "$a$$b$" is two tokens.
      const int field = too_long ? -1 : FieldFromName(name);
      if (field >= 0) extended.push_back(static_cast<SongField>(field));
      inside = false;
    } else if (name.size() < kMaxNameLength) {
      name.push_back(c);
    } else {
      too_long = true;  // no field has so long a name
    }
  }
  // A token still open at the end is dropped.

  std::string normalised;
  for (SongField field : extended) normalised += FieldToken(field);
  return normalised;
}

namespace {

// What each byte is to one of the two escapes: a byte that stays, a special
// replaced with its entity, or (for terminated texts) the NUL that ends the
// text. For XML, also a byte that may not stand in a document at all (a
// control character), replaced with U+FFFD, and a byte above 127, kept only as
// part of a well-formed UTF-8 character that XML allows. Built at compile
// time from the one list of specials per escape, so the scan costs one table
// look-up per byte.
constexpr unsigned char kStays = 0;
constexpr unsigned char kEnds = 0xFF;
constexpr std::size_t kMaxEntities = 8;
constexpr unsigned char kReplaced = kMaxEntities + 1;
constexpr unsigned char kMultiByte = kMaxEntities + 2;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

struct Entity {
  char byte;
  std::string_view text;
};

struct EntityTable {
  unsigned char kind[256] = {};  // kStays, kEnds, kReplaced, kMultiByte, or 1 + the entity's index
  std::string_view entity[kMultiByte + 1] = {};
  // The same as a list, for the scan that looks at sixteen bytes at once.
  char special[kMaxEntities] = {};
  std::size_t specials = 0;
  bool nul_ends = false;
  bool xml_chars = false;  // only what an XML document may hold stays
};

template <std::size_t N>
constexpr EntityTable MakeTable(const Entity (&entities)[N], bool nul_ends, bool xml_chars) {
  static_assert(N <= kMaxEntities);
  EntityTable table;
  for (std::size_t i = 0; i < N; ++i) {
    table.kind[static_cast<unsigned char>(entities[i].byte)] = static_cast<unsigned char>(i + 1);
    table.entity[i + 1] = entities[i].text;
    table.special[i] = entities[i].byte;
  }
  table.specials = N;
  table.nul_ends = nul_ends;
  table.xml_chars = xml_chars;
  if (xml_chars) {
    for (int byte = 0; byte < 0x20; ++byte) {
      if (byte != '\t' && byte != '\n' && byte != '\r') table.kind[byte] = kReplaced;
    }
    for (int byte = 0x80; byte < 0x100; ++byte) table.kind[byte] = kMultiByte;
    table.entity[kReplaced] = kReplacement;
    table.entity[kMultiByte] = kReplacement;
  }
  if (nul_ends) table.kind[0] = kEnds;
  return table;
}

constexpr Entity kXmlEntities[] = {
    {'"', "&quot;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"},
};
// &#39; rather than &apos;, which older HTML does not define.
constexpr Entity kHtmlEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};
// Browsers show a broken character as U+FFFD themselves, so HTML keeps every
// byte that is not special; an XML parser refuses the whole document instead.
constexpr EntityTable kXmlTable = MakeTable(kXmlEntities, false, true);
constexpr EntityTable kHtmlTable = MakeTable(kHtmlEntities, false, false);
constexpr EntityTable kXmlTextTable = MakeTable(kXmlEntities, true, true);
constexpr EntityTable kHtmlTextTable = MakeTable(kHtmlEntities, true, false);

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the UTF-8 character that starts at p when it is well formed
// and XML allows it (not U+FFFE or U+FFFF), or 0. Looks at no byte at or past
// end (null: no bound, the text is terminated; a NUL is never a continuation
// byte, so the look stops there).
std::size_t XmlCharacterLength(const char* p, const char* end) {
  const auto at = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range, narrowed after some leads
  unsigned char high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // shorter forms of the same character
    if (lead == 0xED) high = 0x9F;  // the surrogates
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // Byte by byte, so that the look ends at the first byte that does not fit:
  // never past end, nor past a NUL.
  for (std::size_t i = 1; i < length; ++i) {
    if (end != nullptr && p + i == end) return 0;  // cut by the bound
    const bool fits = i == 1 ? InRange(at(i), low, high) : InRange(at(i), 0x80, 0xBF);
    if (!fits) return 0;
  }
  if (lead == 0xEF && at(1) == 0xBF && at(2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
  return length;
}

// The first byte from p on that does not simply stay (a special, the NUL
// that ends a text, or for XML any byte below 32 or above 127), looked for
// sixteen bytes at a time while sixteen remain before end; p plus the bytes
// skipped, at most end. A playlist page escapes tens of thousands of short
// tags, and this scan is much of its time.
const char* SkipStaying(const char* p, const char* end, const EntityTable& table) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bytes compare as signed, so one comparison finds both the controls
    // (the NUL among them) and the bytes above 127.
    __m128i stops = table.xml_chars  ? _mm_cmplt_epi8(block, _mm_set1_epi8(0x20))
                    : table.nul_ends ? _mm_cmpeq_epi8(block, _mm_setzero_si128())
                                     : _mm_setzero_si128();
    for (std::size_t i = 0; i < table.specials; ++i) {
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8(table.special[i])));
    }
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#else
  (void)end;
  (void)table;
#endif
  return p;
}

// Appends the bytes from p with every special replaced by its entity, the
// bytes between specials a run at a time; up to end when bounded, and in any
// case up to a byte the table says ends the text.
template <bool kBounded>
void AppendEscaped(std::string& out, const char* p, const char* end, const EntityTable& table) {
  const char* run = p;
  for (; !kBounded || p != end; ++p) {
    if constexpr (kBounded) {
      p = SkipStaying(p, end, table);
      if (p == end) break;
    }
    const unsigned char kind = table.kind[static_cast<unsigned char>(*p)];
    if (kind == kStays) continue;
    if (kind == kMultiByte) {
      const std::size_t length = XmlCharacterLength(p, kBounded ? end : nullptr);
      if (length != 0) {
        p += length - 1;  // the whole character stays
        continue;
      }
      // A byte that starts no allowed character is replaced alone; the
      // scan goes on at the next byte.
    }
    out.append(run, static_cast<std::size_t>(p - run));
    if (kind == kEnds) return;
    out.append(table.entity[kind]);
    run = p + 1;
  }
  out.append(run, static_cast<std::size_t>(p - run));
}

void AppendEscapedText(std::string& out, const char* text, std::size_t max_length,
                       const EntityTable& table) {
  if (text == nullptr) return;
  if (max_length == std::string_view::npos) {
    AppendEscaped<false>(out, text, nullptr, table);
  } else {
    AppendEscaped<true>(out, text, text + max_length, table);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The two characters after a '%' read as a hexadecimal number the way a C
// library reads one: leading blanks, an optional sign, digits up to the first
// non-digit; no digit gives 0. Only the low byte counts.
unsigned char ReadEscapedByte(char first, char second) {
  const char pair[2] = {first, second};
  std::size_t i = 0;
  while (i < 2 && IsBlank(pair[i])) ++i;
  bool negative = false;
  if (i < 2 && (pair[i] == '+' || pair[i] == '-')) negative = pair[i++] == '-';
  int value = 0;
  for (; i < 2 && HexDigit(pair[i]) >= 0; ++i) value = value * 16 + HexDigit(pair[i]);
  if (negative) value = -value;
  return static_cast<unsigned char>(value & 0xFF);
}

}  // namespace

void AppendEscapedXml(std::string& out, std::string_view text) {
  AppendEscaped<true>(out, text.data(), text.data() + text.size(), kXmlTable);
}

void AppendEscapedHtml(std::string& out, std::string_view text) {
  AppendEscaped<true>(out, text.data(), text.data() + text.size(), kHtmlTable);
}

void AppendEscapedXml(std::string& out, const char* text, std::size_t max_length) {
  AppendEscapedText(out, text, max_length, kXmlTextTable);
}

void AppendEscapedHtml(std::string& out, const char* text, std::size_t max_length) {
  AppendEscapedText(out, text, max_length, kHtmlTextTable);
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedXml(out, text);
  return out;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHtml(out, text);
  return out;
}

std::string DecodeQueryValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && text.size() - i > 2) {
      c = static_cast<char>(ReadEscapedByte(text[i + 1], text[i + 2]));
      i += 2;
    } else if (c == '+') {
      c = ' ';
    }
    if (c == '\0') break;  // the value is a C text: a NUL ends it
    out.push_back(c);
  }
  return out;
}
