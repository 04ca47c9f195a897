// Text helpers the plug-in shares: ASCII case-insensitive comparison and
// search (letters outside ASCII compare as bytes), the one blank test, the
// one decimal reader, C texts, and dotted-decimal IPv4 addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// <0, 0 or >0 like strcmp, folding ASCII letters to lower case.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Where needle first occurs in text at or after from, letters compared
// without regard to ASCII case; npos when it does not. An empty needle is
// found at from (when from <= text.size()).
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);

// Space, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Signed decimal: spaces (IsSpace) skipped, an optional sign, the digits up
// to the first other character; 0 when there are none. Saturates at the
// range of int.
int ParseDecimal(std::string_view text);

// A C text held in a view: what comes before its first NUL byte (all of it
// when it has none).
constexpr std::string_view UpToNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// Strict weak order for ordered containers keyed without regard to case.
struct LessNoCase {
  bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

// "w.x.y.z" of an address in network byte order.
std::string AddressToDotted(std::uint32_t network_order);

// The address of a dotted text in network byte order; 0xFFFFFFFF
// (255.255.255.255) for an empty or malformed text.
std::uint32_t DottedToAddress(const char* text);

// Copies src into dst[capacity + 1], cutting it to capacity bytes.
void CopyCut(char* dst, std::size_t capacity, std::string_view src);

}  // namespace platform
