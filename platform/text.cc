#include "platform/text.h"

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

}  // namespace platform
