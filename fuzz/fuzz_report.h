// Fuzzing only: how a target reports a broken property before it stops, so
// that the log alone shows the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fuzz {

// Bytes as a C literal would write them: printable ASCII as it is (backslash
// doubled), CR, LF and tab as \r \n \t, everything else as \xNN.
inline std::string Printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Prints "<target> fuzz: <what>" and each named text, then aborts.
struct Shown {
  const char* name;
  std::string_view text;
};

[[noreturn]] inline void Fail(const char* target, const char* what,
                              std::initializer_list<Shown> shown) {
  std::fprintf(stderr, "%s fuzz: %s\n", target, what);
  for (const Shown& s : shown) {
    std::fprintf(stderr, "  %s (%zu bytes): \"%s\"\n", s.name, s.text.size(),
                 Printable(s.text).c_str());
  }
  std::abort();
}

}  // namespace fuzz
