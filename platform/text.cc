#include "platform/text.h"

#include <climits>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Only ASCII letters fold: the texts are UTF-8 and a byte above 127 is part of
// a longer character whose case is not ours to change.
unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
    const unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::string AddressToDotted(std::uint32_t network_order) {
  in_addr address{};
  address.s_addr = network_order;
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) return std::string();
  return std::string(text);
}

std::uint32_t DottedToAddress(const char* text) {
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  if (text == nullptr || *text == '\0') return kNone;
  in_addr address{};
  if (inet_pton(AF_INET, text, &address) != 1) return kNone;
  return address.s_addr;
}

void CopyCut(char* dst, std::size_t capacity, std::string_view src) {
  const std::size_t n = std::min(capacity, src.size());
  if (n > 0) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    if (EqualsNoCase(text.substr(at, needle.size()), needle)) return at;
  }
  return std::string_view::npos;
}

int ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Digits beyond the range stop counting: the result saturates.
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return negative ? INT_MIN : INT_MAX;
  }
  if (negative) return static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace platform
