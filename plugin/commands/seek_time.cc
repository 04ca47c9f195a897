/*
 * Turns decimal seconds into whole milliseconds digit by digit in integers, so no floating-point
 * rounding enters.
 */
#include "plugin/commands/seek_time.h"

#include <algorithm>

std::optional<std::int64_t> ReadSeekTimeMs(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::int64_t ms = 0;
  std::int64_t scale = 1000;  // what a digit counts for: seconds first
  bool fraction = false;
  bool any_digit = false;
  for (const char c : text) {
    if (c == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any_digit = true;
    const int digit = c - '0';
    if (!fraction) {
      // Capping at each digit keeps the next product far inside 64 bits; "12" goes 1000, then
      // 10000 + 2000 = 12000.
      ms = std::min(kMaxSeekTimeMs, ms * 10 + digit * 1000);
    } else if (scale > 1) {
      scale /= 10;
      ms = std::min(kMaxSeekTimeMs, ms + digit * scale);
    }
  }
  if (!any_digit) return std::nullopt;
  return negative ? -ms : ms;
}
