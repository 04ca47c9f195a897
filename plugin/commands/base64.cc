#include "plugin/commands/base64.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kGroupChars = 4;
constexpr int kBadChar = -1;

// The 6-bit value of c, 0 for the padding "=", or kBadChar.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 0;
  return kBadChar;
}

}  // namespace

bool DecodeBase64Credentials(std::string_view value, std::string* out) {
  out->clear();
  std::string bytes;
  bytes.reserve(value.size() / kGroupChars * 3);
  for (std::size_t i = 0; i + kGroupChars <= value.size(); i += kGroupChars) {
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < kGroupChars; ++k) {
      int sextet = SextetOf(value[i + k]);
      if (sextet == kBadChar) return false;
      group = (group << 6) | static_cast<std::uint32_t>(sextet);
    }
    bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
    bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(group & 0xFF));
  }
  // The "=" that end the last group are padding: each stands for a byte
  // that is not there. Any other zero byte is part of the credentials.
  const std::size_t used = value.size() / kGroupChars * kGroupChars;
  std::size_t padding = 0;
  while (padding < used && padding < 3 && value[used - 1 - padding] == '=') ++padding;
  bytes.resize(bytes.size() - padding);
  if (bytes.find('\0') != std::string::npos) return false;
  *out = std::move(bytes);
  return true;
}
