// Text helpers the plug-in shares: ASCII case-insensitive comparison (letters
// outside ASCII compare as bytes) and dotted-decimal IPv4 addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// <0, 0 or >0 like strcmp, folding ASCII letters to lower case.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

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
