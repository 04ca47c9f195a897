/*
 * Runs texts through the seek time reader and compares each result with the expected milliseconds,
 * or with nothing where the text must be refused.
 */
#include "plugin/commands/seek_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SeekTimeTest, DecimalSecondsInWholeMilliseconds) {
  const struct {
    const char* text;
    // Empty for a refused text, which keeps it apart from "0" and "0.0009": both are valid and
    // give 0.
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"12.5", 12500},
      {"12", 12000},
      {"0", 0},
      {".5", 500},
      {"12.", 12000},
      {"1.2345", 1234},  // past the third decimal: cut off
      {"0.0009", 0},
      {"007.250", 7250},
      {"-1", -1000},
      {"-0.001", -1},
      {"99999999999999999999", kMaxSeekTimeMs},  // longer than any song: no overflow
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"abc", std::nullopt},
      {"12s", std::nullopt},
      {"1e3", std::nullopt},
      {"12,5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"+3", std::nullopt},
      {" 3", std::nullopt},
      {"--3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadSeekTimeMs(c.text), c.ms) << '"' << c.text << '"';
}

}  // namespace
