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

// Whether the n bytes at a and b are the same, ASCII letters folded.
bool SameNoCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (FoldAscii(static_cast<unsigned char>(a[i])) !=
        FoldAscii(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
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
  return a.size() == b.size() && SameNoCase(a.data(), b.data(), a.size());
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
  if (needle.empty()) return from;
  // Only the places where the first byte matches, in either case, are
  // compared further; memchr finds them far faster than a byte-wise loop.
  const unsigned char first = FoldAscii(static_cast<unsigned char>(needle[0]));
  const unsigned char other =
      (first >= 'a' && first <= 'z') ? static_cast<unsigned char>(first - 'a' + 'A') : first;
  const char* const base = text.data();
  const char* const end = base + (text.size() - needle.size()) + 1;  // past the last start
  // The next place each case of the first byte occurs at (null: none left);
  // only the one used up is looked for again, so the text is read once.
  auto next = [end](const char* from_here, unsigned char c) -> const char* {
    if (from_here >= end) return nullptr;
    return static_cast<const char*>(
        std::memchr(from_here, c, static_cast<std::size_t>(end - from_here)));
  };
  const char* lower = next(base + from, first);
  const char* upper = other == first ? nullptr : next(base + from, other);
  while (lower != nullptr || upper != nullptr) {
    const bool take_lower = upper == nullptr || (lower != nullptr && lower < upper);
    const char* hit = take_lower ? lower : upper;
    if (SameNoCase(hit + 1, needle.data() + 1, needle.size() - 1)) {
      return static_cast<std::size_t>(hit - base);
    }
    if (take_lower) {
      lower = next(hit + 1, first);
    } else {
      upper = next(hit + 1, other);
    }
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
