// The "&time=" value of the seek command: seconds as a decimal number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The furthest time read, in milliseconds: past any song's length, and far
// from what the player's argument can hold. A longer number reads as this.
constexpr std::int64_t kMaxSeekTimeMs = std::int64_t{1} << 50;

// Seconds as a decimal number ("12", "12.5", ".5", "12.", a leading "-"
// for a time before the start) in whole milliseconds, the digits after the
// third decimal cut off. Nothing for any other text (empty, "abc", "1e3",
// "12,5", "1.2.3", a sign alone), so a mistyped time is refused rather than
// read as 0.
std::optional<std::int64_t> ReadSeekTimeMs(std::string_view text);
