// The Basic credentials decoding, on header values as a client may send them
// and on credentials encoded the way a browser encodes them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_report.h"
#include "plugin/commands/base64.h"

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kGroup = 4;

[[noreturn]] void Fail(const char* what, std::string_view input, std::string_view output) {
  fuzz::Fail("base64", what, {{"input", input}, {"output", output}});
}

// Standard Base64 with padding, as a browser sends "user:password".
std::string Encode(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < kGroup; ++k) {
      out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

// The bytes the complete groups of value stand for, bit by bit, less one
// byte for each "=" (up to three) that ends the last group; false for a
// character outside the alphabet and "=".
bool ReferenceBytes(std::string_view value, std::string* bytes) {
  const std::size_t counted = value.size() / kGroup * kGroup;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < counted; ++i) {
    const std::size_t sextet = value[i] == '=' ? 0 : kAlphabet.find(value[i]);
    if (sextet == std::string_view::npos) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes->push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  std::size_t padding = 0;
  while (padding < counted && padding < 3 && value[counted - 1 - padding] == '=') ++padding;
  bytes->resize(bytes->size() - padding);
  return true;
}

bool Decode(std::string_view value, std::string* out) {
  *out = "left over from before";
  const bool ok = DecodeBase64Credentials(value, out);
  if (!ok && !out->empty()) Fail("a failed decoding left text behind", value, *out);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);

  // Only characters of complete groups count; one outside the alphabet and
  // "=" fails the whole value, and so does a zero byte among the data.
  const std::size_t counted = size / kGroup * kGroup;
  std::string expected;
  const bool should_fail = !ReferenceBytes(value, &expected) ||
                           expected.find('\0') != std::string::npos;

  std::string out;
  const bool ok = Decode(value, &out);
  if (ok == should_fail)
    Fail(ok ? "accepted a bad character or a zero byte" : "refused a valid value", value, out);
  if (ok) {
    if (out != expected) Fail("not the bytes the groups stand for", value, out);
    // The header line's carriage return, or any short tail, changes nothing.
    std::string with_tail;
    if (!Decode(std::string(value.substr(0, counted)) + "\r", &with_tail) || with_tail != out) {
      Fail("a short tail changed the result", value, with_tail);
    }
    // Fewer groups give a prefix of the text.
    if (counted >= kGroup) {
      std::string shorter;
      Decode(value.substr(0, counted - kGroup), &shorter);
      if (out.compare(0, shorter.size(), shorter) != 0) Fail("not a prefix", value, shorter);
    }
  }

  // The input as credentials, encoded as a browser does: they come back whole
  // (up to a zero byte: credentials with one are refused).
  const std::string_view credentials = value.substr(0, value.find('\0'));
  const std::string encoded = Encode(credentials);
  std::string decoded;
  if (!Decode(encoded, &decoded) || decoded != credentials) Fail("round trip", encoded, decoded);
  if (!Decode(encoded + "\r", &decoded) || decoded != credentials)
    Fail("round trip with CR", encoded, decoded);
  return 0;
}
