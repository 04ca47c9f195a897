// Time: the UTC calendar clock, and the monotonic clock that timers and
// playback run on. Tests replace the monotonic clock with a ManualClock and
// move it by hand.
#pragma once

#include <cstdint>

namespace platform {

// Broken-down UTC time, as the system clock gives it.
struct SystemTime {
  int year;       // e.g. 2006
  int month;      // 1..12
  int dayOfWeek;  // 0..6, 0 = Sunday
  int day;        // 1..31
  int hour;       // 0..23
  int minute;     // 0..59
  int second;     // 0..59 (60 on a leap second)
  int milliseconds;
};

// The current UTC time.
SystemTime GetSystemTimeUtc();

// Whole seconds since 1970-01-01 00:00 UTC by the same clock: cheap, for
// telling whether the second has changed since a time was last broken down.
std::int64_t UnixSecondsNow();

// The broken-down UTC time of a count of UnixSecondsNow (milliseconds 0).
SystemTime UtcTimeAt(std::int64_t unix_seconds);

// A monotonic millisecond clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMs() const = 0;
};

// CLOCK_MONOTONIC.
class SteadyClock final : public Clock {
 public:
  std::int64_t NowMs() const override;
  static SteadyClock& Instance();
};

// A clock that moves only when told to; for tests.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t start_ms = 0) : now_(start_ms) {}
  std::int64_t NowMs() const override { return now_; }
  void Advance(std::int64_t ms) { now_ += ms; }
  void Set(std::int64_t ms) { now_ = ms; }

 private:
  std::int64_t now_;
};

}  // namespace platform
