#include "plugin/server/login_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kGuesser = 0x0100000A;  // 10.0.0.1
constexpr std::uint32_t kUser = 0x0200000A;     // 10.0.0.2

// Attempts from address at now, each judged a failure, as the server makes
// them: a wait is waited out and asked again. The time of each attempt
// judged.
std::vector<std::int64_t> FailRepeatedly(LoginGuard& guard, std::uint32_t address, int attempts,
                                         std::int64_t* now) {
  std::vector<std::int64_t> judged;
  while (static_cast<int>(judged.size()) < attempts) {
    const std::int64_t wait = guard.AdmitAttempt(address, *now);
    if (wait > 0) {
      *now += wait;
      continue;
    }
    judged.push_back(*now);
  }
  return judged;
}

TEST(LoginGuardTest, AFewFailuresAreFreeThenEachAttemptWaitsLongerUpToTheCap) {
  LoginGuard guard;
  std::int64_t now = 1000;
  const std::vector<std::int64_t> judged = FailRepeatedly(guard, kGuesser, 12, &now);
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < judged.size(); ++i) gaps.push_back(judged[i] - judged[i - 1]);
  // Five in a row without a wait, then 1 s doubling to 30 s.
  EXPECT_EQ(gaps,
            (std::vector<std::int64_t>{0, 0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000}));
  EXPECT_EQ(guard.Failures(kGuesser, now), 12);
  EXPECT_EQ(guard.DelayAfter(12), server_limits::kMaxLoginDelayMs);
  EXPECT_EQ(guard.DelayAfter(server_limits::kFreeLoginFailures - 1), 0);
}

TEST(LoginGuardTest, AnAddressThatIsNotGuessingIsNeverHeldAndALoginResetsTheCount) {
  LoginGuard guard;
  std::int64_t now = 0;
  FailRepeatedly(guard, kGuesser, 40, &now);
  // The guesser waits; another address is judged at once, the shared rate
  // notwithstanding, and its own typos are free as ever.
  EXPECT_GT(guard.AdmitAttempt(kGuesser, now), 0);
  for (int i = 0; i < server_limits::kFreeLoginFailures; ++i) {
    EXPECT_EQ(guard.AdmitAttempt(kUser, now), 0) << i;
  }
  guard.RecordSuccess(kUser);
  EXPECT_EQ(guard.Failures(kUser, now), 0);
  EXPECT_EQ(guard.AdmitAttempt(kUser, now), 0);

  // The guesser's right password, once its wait is over, resets its count.
  now += server_limits::kMaxLoginDelayMs;
  ASSERT_EQ(guard.AdmitAttempt(kGuesser, now), 0);
  guard.RecordSuccess(kGuesser);
  EXPECT_EQ(guard.Failures(kGuesser, now), 0);
  EXPECT_EQ(guard.AdmitAttempt(kGuesser, now), 0);
}

TEST(LoginGuardTest, ManyGuessersTogetherAreJudgedAtTheSharedRate) {
  LoginGuard guard;
  // 64 addresses, each past its free failures, each asking as soon as its
  // own delay allows, for a minute.
  std::int64_t now = 0;
  for (std::uint32_t a = 1; a <= 64; ++a) {
    FailRepeatedly(guard, a, server_limits::kFreeLoginFailures, &now);
  }
  const std::int64_t start = now;
  int judged = 0;
  for (; now < start + 60000; now += 10) {
    for (std::uint32_t a = 1; a <= 64; ++a) judged += guard.AdmitAttempt(a, now) == 0;
  }
  EXPECT_LE(judged, 60 * server_limits::kLoginChecksPerSecond + server_limits::kLoginCheckBurst);
  // Not starved either: the rate is used.
  EXPECT_GE(judged, 60 * server_limits::kLoginChecksPerSecond / 2);
}

TEST(LoginGuardTest, TheTableIsBoundedAndForgetsQuietAddresses) {
  LoginLimits limits;
  limits.max_addresses = 8;
  limits.memory_ms = 60000;
  LoginGuard guard(limits);
  std::int64_t now = 0;
  for (std::uint32_t a = 1; a <= 8; ++a) EXPECT_EQ(guard.AdmitAttempt(a, now), 0);
  EXPECT_EQ(guard.size(), 8u);
  // No room: a ninth address is held to the shared rate alone, and a burst
  // of them is told to wait.
  int judged = 0;
  for (int i = 0; i < 3 * limits.check_burst; ++i) judged += guard.AdmitAttempt(100, now) == 0;
  EXPECT_EQ(judged, limits.check_burst);
  EXPECT_EQ(guard.size(), 8u);
  EXPECT_TRUE(guard.TakeTableFullNote());
  EXPECT_FALSE(guard.TakeTableFullNote());
  // Quiet for the memory time: forgotten, room again.
  now += limits.memory_ms;
  EXPECT_EQ(guard.Failures(1, now), 0);
  EXPECT_EQ(guard.AdmitAttempt(100, now), 0);
  EXPECT_EQ(guard.size(), 1u);
}

}  // namespace
