// A small printf-like formatter for the page literals. The pages keep their
// literals exactly as they go on the wire, placeholders included, and this
// fills them in straight into the answer being built: no intermediate buffer,
// no length limit, and texts that need not be terminated.
//
// Supported conversions: %s (a text), %d and %0d (a signed decimal), %02d (at
// least two digits, zero-filled after any sign), %4d (at least four
// characters, space-filled on the left), and %% (a percent sign). Any width
// 0..9 works with d; other conversions are not used by the pages.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

class FormatArg {
 public:
  FormatArg(std::string_view text) : is_text_(true), text_(text) {}         // NOLINT(implicit)
  FormatArg(const char* text) : is_text_(true), text_(text ? text : "") {}  // NOLINT
  FormatArg(const std::string& text) : is_text_(true), text_(text) {}       // NOLINT
  FormatArg(int number) : is_text_(false), number_(number) {}               // NOLINT
  FormatArg(long number) : is_text_(false), number_(number) {}              // NOLINT

  bool is_text() const { return is_text_; }
  std::string_view text() const { return text_; }
  long number() const { return number_; }

 private:
  bool is_text_;
  std::string_view text_;
  long number_ = 0;
};

// Appends format to out with its placeholders replaced by args, in order. A
// placeholder without an argument, or of the wrong kind (a number for %s, a
// text for %d), is written as nothing; extra arguments are ignored. These are
// programming errors that the page tests catch; they never read past a text.
void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FormatArg> args);

// Appends number in decimal, at least width characters: fill '0' pads after
// the sign, fill ' ' before it.
void AppendNumber(std::string& out, long number, int width = 0, char fill = ' ');

// The same written at out; returns the end of what was written.
// REQUIRES: room for max(width, 0) + 24 bytes at out.
char* WriteAnyNumber(char* out, long number, int width = 0, char fill = ' ');

// The decimal digits of 0..99, two by two ("00", "01", ... "99").
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// WriteAnyNumber, with the numbers every song of a page starts with (its
// position: small, not negative, no width) written inline, two digits a
// step from kDigitPairs: bench/run.sh, "playlist 10,000, XML", 677
// instructions per song under callgrind against 712 with a digit a step.
inline char* WriteNumber(char* out, long number, int width = 0, char fill = ' ') {
  if (number < 0 || number >= 100000 || width > 1) return WriteAnyNumber(out, number, width, fill);
  auto n = static_cast<unsigned>(number);
  const int digits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5;
  char* at = out + digits;
  while (n >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    std::memcpy(at - 2, kDigitPairs + 2 * n, 2);
  } else {
    at[-1] = static_cast<char>('0' + n);
  }
  return out + digits;
}
