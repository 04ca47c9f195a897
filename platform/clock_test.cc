#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SystemTimeTest, MatchesTheCalendarClockInUtc) {
  const time_t before = time(nullptr);
  const SystemTime now = GetSystemTimeUtc();
  const time_t after = time(nullptr);

  // Back to seconds since the epoch: a month or year off by one, or local
  // time in place of UTC, lands outside [before, after].
  tm parts{};
  parts.tm_year = now.year - 1900;
  parts.tm_mon = now.month - 1;
  parts.tm_mday = now.day;
  parts.tm_hour = now.hour;
  parts.tm_min = now.minute;
  parts.tm_sec = now.second;
  const time_t back = timegm(&parts);
  EXPECT_GE(back, before);
  EXPECT_LE(back, after);
  EXPECT_EQ(now.dayOfWeek, parts.tm_wday);  // timegm fills in the weekday
  EXPECT_GE(now.milliseconds, 0);
  EXPECT_LE(now.milliseconds, 999);
}

TEST(SystemTimeTest, IgnoresTheLocalTimeZone) {
  const char* old = getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", "QVR-14", 1);  // UTC+14 in POSIX form: never the same hour as UTC
  tzset();
  const time_t before = time(nullptr);
  const SystemTime now = GetSystemTimeUtc();
  tm utc{};
  gmtime_r(&before, &utc);
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  // The hour may have turned between the two readings, never by 14.
  const int diff = (now.hour - utc.tm_hour + 24) % 24;
  EXPECT_LE(diff, 1);
}

TEST(SystemTimeTest, UnixSecondsBreakDownToTheirUtcDate) {
  const struct {
    std::int64_t seconds;
    SystemTime utc;  // year, month, dayOfWeek, day, hour, minute, second, ms
  } cases[] = {
      {0, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {951782400, {2000, 2, 2, 29, 0, 0, 0, 0}},       // a leap day
      {1798761599, {2026, 12, 4, 31, 23, 59, 59, 0}},  // the last second of a year
  };
  for (const auto& c : cases) {
    const SystemTime t = UtcTimeAt(c.seconds);
    EXPECT_EQ(t.year, c.utc.year) << c.seconds;
    EXPECT_EQ(t.month, c.utc.month) << c.seconds;
    EXPECT_EQ(t.dayOfWeek, c.utc.dayOfWeek) << c.seconds;
    EXPECT_EQ(t.day, c.utc.day) << c.seconds;
    EXPECT_EQ(t.hour, c.utc.hour) << c.seconds;
    EXPECT_EQ(t.minute, c.utc.minute) << c.seconds;
    EXPECT_EQ(t.second, c.utc.second) << c.seconds;
    EXPECT_EQ(t.milliseconds, 0) << c.seconds;
  }
  // The count is the one the calendar clock shows.
  const time_t before = time(nullptr);
  const std::int64_t now = UnixSecondsNow();
  const time_t after = time(nullptr);
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(SteadyClockTest, CountsMillisecondsOfTheMonotonicClock) {
  const auto reference = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
  const std::int64_t start = SteadyClock::Instance().NowMs();
  // Same clock and unit as the library's steady clock (CLOCK_MONOTONIC here).
  EXPECT_LT(std::llabs(start - reference), 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(SteadyClock::Instance().NowMs() - start, 20);
  EXPECT_EQ(&SteadyClock::Instance(), &SteadyClock::Instance());
}

}  // namespace
}  // namespace platform
