// The two escapes of the pages, XML and HTML, as tables built at compile
// time and scans that take them as template parameters, so that a caller
// that writes tens of thousands of fields (a playlist page) gets them inlined
// with the table's constants folded in. song_fields.h has the escapes'
// contract (EscapeXml, EscapeHtml); this header is their machinery, for the
// render code only.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace escape {

// What each byte is to one of the two escapes: a byte that stays, a special
// replaced with its entity, or (for terminated texts) the NUL that ends the
// text. For XML, also a byte that may not stand in a document at all (a
// control character), replaced with U+FFFD, and a byte above 127, kept only as
// part of a well-formed UTF-8 character that XML allows. Built at compile
// time from the one list of specials per escape, so the scan costs one table
// look-up per byte.
inline constexpr unsigned char kStays = 0;
inline constexpr unsigned char kEnds = 0xFF;
inline constexpr std::size_t kMaxEntities = 8;
inline constexpr unsigned char kReplaced = kMaxEntities + 1;
inline constexpr unsigned char kMultiByte = kMaxEntities + 2;
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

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

inline constexpr Entity kXmlEntities[] = {
    {'"', "&quot;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"},
};
// &#39; rather than &apos;, which older HTML does not define.
inline constexpr Entity kHtmlEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};
// Browsers show a broken character as U+FFFD themselves, so HTML keeps every
// byte that is not special; an XML parser refuses the whole document instead.
inline constexpr EntityTable kXmlTable = MakeTable(kXmlEntities, false, true);
inline constexpr EntityTable kHtmlTable = MakeTable(kHtmlEntities, false, false);
inline constexpr EntityTable kXmlTextTable = MakeTable(kXmlEntities, true, true);
inline constexpr EntityTable kHtmlTextTable = MakeTable(kHtmlEntities, true, false);

inline bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the UTF-8 character that starts at p when it is well formed
// and XML allows it (not U+FFFE or U+FFFF), or 0. Looks at no byte at or past
// end (null: no bound, the text is terminated; a NUL is never a continuation
// byte, so the look stops there).
inline std::size_t XmlCharacterLength(const char* p, const char* end) {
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
#if defined(__SSE2__)
// One bit for each byte of block that does not simply stay.
[[gnu::always_inline]] inline unsigned StopMask(__m128i block, const EntityTable& table) {
  // Bytes compare as signed, so one comparison finds both the controls (the
  // NUL among them) and the bytes above 127.
  __m128i stops = table.xml_chars  ? _mm_cmplt_epi8(block, _mm_set1_epi8(0x20))
                  : table.nul_ends ? _mm_cmpeq_epi8(block, _mm_setzero_si128())
                                   : _mm_setzero_si128();
  for (std::size_t i = 0; i < table.specials; ++i) {
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8(table.special[i])));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

inline const char* SkipStaying(const char* p, const char* end, const EntityTable& table) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const unsigned mask = StopMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), table);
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

// The escape of AppendEscaped, written at out rather than appended: a song's
// fields are written into room made once for the whole song. Where sixteen
// bytes remain before end, they are copied as one block and the block's
// first byte that does not simply stay is looked at next.
// REQUIRES: room at out for six bytes per byte of text, and 16 more.
template <const EntityTable& kTable, bool kBounded>
[[gnu::always_inline]] inline char* WriteEscaped(char* out, const char* p, const char* end) {
  for (;;) {
#if defined(__SSE2__)
    if constexpr (kBounded) {
      while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        const unsigned mask = StopMask(block, kTable);
        if (mask != 0) {
          const unsigned staying = static_cast<unsigned>(__builtin_ctz(mask));
          p += staying;
          out += staying;
          break;
        }
        p += 16;
        out += 16;
      }
    }
#endif
    if (kBounded && p == end) return out;
    const unsigned char kind = kTable.kind[static_cast<unsigned char>(*p)];
    if (kind == kStays) {
      *out++ = *p++;
      continue;
    }
    if (kind == kEnds) return out;
    if (kind == kMultiByte) {
      const std::size_t length = XmlCharacterLength(p, kBounded ? end : nullptr);
      if (length != 0) {
        std::memcpy(out, p, length);  // the whole character stays
        out += length;
        p += length;
        continue;
      }
      // A byte that starts no allowed character is replaced alone.
    }
    const std::string_view entity = kTable.entity[kind];
    std::memcpy(out, entity.data(), entity.size());
    out += entity.size();
    ++p;
  }
}

}  // namespace escape
