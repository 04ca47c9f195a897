/*
 * Reads the system's clocks: the calendar clock, as UTC fields or whole seconds, and the monotonic
 * one in milliseconds, which setting the calendar clock does not make jump.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {

SystemTime UtcTimeAt(std::int64_t unix_seconds) {
  const time_t seconds = static_cast<time_t>(unix_seconds);
  tm parts{};
  gmtime_r(&seconds, &parts);
  SystemTime result{};
  // tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.dayOfWeek = parts.tm_wday;
  result.day = parts.tm_mday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  return result;
}

SystemTime GetSystemTimeUtc() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Seconds and milliseconds come from one reading, so they cannot straddle a second.
  SystemTime result = UtcTimeAt(now.tv_sec);
  result.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
  return result;
}

std::int64_t UnixSecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

std::int64_t SteadyClock::NowMs() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

SteadyClock& SteadyClock::Instance() {
  static SteadyClock clock;
  return clock;
}

}  // namespace platform
