#include "plugin/render/http_date.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatHttpDateTest, FormatsUtcTimes) {
  struct Case {
    platform::SystemTime time;
    const char* text;
  };
  const Case cases[] = {
      {{2006, 1, 0, 1, 0, 0, 0, 0}, "Sun, 01 Jan 2006 00:00:00 GMT"},
      {{2024, 12, 6, 31, 23, 59, 59, 999}, "Sat, 31 Dec 2024 23:59:59 GMT"},
      {{1999, 7, 3, 9, 5, 4, 3, 0}, "Wed, 09 Jul 1999 05:04:03 GMT"},
      // Years below 1000 keep the four-character width, space-filled.
      {{999, 2, 1, 2, 3, 4, 5, 0}, "Mon, 02 Feb  999 03:04:05 GMT"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatHttpDate(c.time), c.text);
  // A clock out of range gives empty names, never a read past the tables.
  EXPECT_EQ(FormatHttpDate({2006, 13, 7, 1, 0, 0, 0, 0}), ", 01  2006 00:00:00 GMT");
}

}  // namespace
