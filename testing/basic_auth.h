// Test support: HTTP Basic credentials as a client sends them, encoded here
// rather than by the code under test. Header only, no test framework needed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testing_support {

// bytes in standard Base64 (A-Z a-z 0-9 + /), padded with '='.
inline std::string Base64(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

// The header line "Authorization: Basic <Base64 of credentials>\r\n";
// credentials is "user:password" as the client types it.
inline std::string BasicAuthorization(std::string_view credentials) {
  return "Authorization: Basic " + Base64(credentials) + "\r\n";
}

}  // namespace testing_support
