/*
 * Turns text between the forms the desktop needs: raw bytes into well-formed UTF-8, plain text
 * into menu labels, dropped lines into paths, milliseconds into a clock. The functions share no
 * state. DroppedPaths cuts its input into lines and sends the file: ones through FileUriPath,
 * which decodes the escapes as its last step. ValidUtf8 moves through its input by the lengths
 * CharacterStart reports. Paths come out as bytes and are not passed through ValidUtf8, so they
 * still name the same file.
 */
#include "host/desktop/desktop_text.h"

#include <algorithm>
#include <cstdio>

namespace host::desktop {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a closing "%4" is copied as it stands, and so is
    // "%zz". "%2C" gives 2 * 16 + 12 = 44, a comma.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The path of a file: URI ("file:///p", "file://localhost/p"), or empty
// when the URI names another host.
std::string FileUriPath(std::string_view uri) {
  // REQUIRES: uri begins with "file:", which DroppedPaths has checked; substr would throw on a
  // text shorter than 5.
  std::string_view rest = uri.substr(5);  // after "file:"
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return {};
    rest.remove_prefix(slash);
  }
  // Decoded only after the host is split off, so an escaped slash (%2F) cannot be taken for the
  // one that ends the host.
  return PercentDecoded(rest);
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// How many bytes from text[at] on form the start of a well-formed character
// (its lead and the continuation bytes that fit), and in *whole whether they
// are all of it; 0 when text[at] is no lead byte at all.
std::size_t CharacterStart(std::string_view text, std::size_t at, bool* whole) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range, narrower after some leads
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out: they could only begin longer forms of ASCII characters.
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // longer forms of shorter characters
    if (lead == 0xED) high = 0x9F;  // the surrogates
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    *whole = false;
    return 0;
  }
  std::size_t fitting = 1;
  while (fitting < length && at + fitting < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at + fitting]);
    // Only the second byte has the narrowed range. E0 80 80 stops here with one fitting byte, and
    // ValidUtf8 then meets each 80 as a byte that starts nothing: three replacements in all.
    if (!(fitting == 1 ? InRange(byte, low, high) : InRange(byte, 0x80, 0xBF))) break;
    ++fitting;
  }
  *whole = fitting == length;
  return fitting;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      out += text[at++];
      continue;
    }
    bool whole = false;
    // CharacterStart gives 0 for a byte that is no lead; without the minimum of 1 the loop would
    // stay on it forever.
    const std::size_t taken = std::max<std::size_t>(1, CharacterStart(text, at, &whole));
    if (whole) {
      out.append(text, at, taken);
    } else {
      out += kReplacement;
    }
    at += taken;
  }
  return out;
}

std::string MenuLabel(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' || c == '\\' || (c == '_' && i == 0)) {
      out += '\\';
    } else if (c == '&') {
      out += '&';
    }
    out += c;
  }
  return out;
}

std::vector<std::string> DroppedPaths(std::string_view text) {
  std::vector<std::string> paths;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a further newline end is npos, and substr takes all that is left.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line.substr(0, 5) == "file:") {
      std::string path = FileUriPath(line);
      if (!path.empty()) paths.push_back(std::move(path));
    } else {
      paths.emplace_back(line);
    }
  }
  return paths;
}

std::string ClockText(std::int64_t ms) {
  if (ms < 0) return {};
  // Cut, not rounded: 59999 ms is 59 seconds, shown as "0:59".
  const std::int64_t seconds = ms / 1000;
  char text[32];
  if (seconds >= 3600) {
    // For 3662 seconds: 3662 / 3600 = 1, 61 % 60 = 1 and 3662 % 60 = 2, so "1:01:02".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

}  // namespace host::desktop
