#include "plugin/render/song_fields.h"

#include <cstring>
#include <string>

#include "platform/text.h"
#include "plugin/render/escape.h"

namespace {

using namespace escape;

void AppendEscapedText(std::string& out, const char* text, std::size_t max_length,
                       const EntityTable& table) {
  if (text == nullptr) return;
  // Without a limit there is no end pointer to give, since text + npos would point outside the
  // text; the unbounded variant gets null instead.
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

// The two characters after a '%' read as a hexadecimal number the way a C
// library reads one: leading blanks, an optional sign, digits up to the first
// non-digit; no digit gives 0. Only the low byte counts.
unsigned char ReadEscapedByte(char first, char second) {
  // For example " 5" gives 5, "4G" gives 4, "-1" gives 255 and "zz" gives 0, which ends the
  // decoded value.
  const char pair[2] = {first, second};
  std::size_t i = 0;
  while (i < 2 && platform::IsSpace(pair[i])) ++i;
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
    // i is below size, so the subtraction cannot wrap. "%41" leaves 3 and becomes 'A'; "%4" leaves
    // 2 and is copied as it stands.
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
