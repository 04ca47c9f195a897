/*
 * Slows down password guessing by telling the caller how many milliseconds a login attempt must
 * wait, 0 meaning it may go ahead now. Each address has its own failure count and growing delay,
 * and addresses past their free failures also share one schedule of checks. An admitted attempt
 * counts as failed until a success is recorded.
 */
#include "plugin/server/login_guard.h"

#include <algorithm>

// With 3 free failures, a first delay of 1000 and a maximum of 5000, failures 3, 4, 5 and 6 give
// 1000, 2000, 4000 and 5000.
std::int64_t LoginGuard::DelayAfter(int failures) const {
  if (failures < limits_.free_failures) return 0;
  const int doublings = failures - limits_.free_failures;
  std::int64_t delay = limits_.first_delay_ms;
  for (int i = 0; i < doublings && delay < limits_.max_delay_ms; ++i) delay *= 2;
  return std::min(delay, limits_.max_delay_ms);
}

int LoginGuard::Failures(std::uint32_t address, std::int64_t now_ms) const {
  const auto found = by_address_.find(address);
  if (found == by_address_.end() || Forgotten(found->second, now_ms)) return 0;
  return found->second.failures;
}

void LoginGuard::Prune(std::int64_t now_ms) {
  std::erase_if(by_address_, [&](const auto& item) { return Forgotten(item.second, now_ms); });
}

std::int64_t LoginGuard::SharedWait(std::int64_t now_ms) const {
  if (!shared_started_ || limits_.checks_per_second <= 0) return 0;
  const std::int64_t interval = 1000 / limits_.checks_per_second;
  // A burst of check_burst tokens may be handed out ahead of the schedule.
  const std::int64_t ahead = interval * (limits_.check_burst - 1);
  // At 10 checks per second and a burst of 3, three checks at time 0 move the due time to 300; the
  // fourth waits 300 - 200 = 100 ms.
  return std::max<std::int64_t>(0, shared_due_ms_ - ahead - now_ms);
}

void LoginGuard::TakeShared(std::int64_t now_ms) {
  if (limits_.checks_per_second <= 0) return;
  const std::int64_t interval = 1000 / limits_.checks_per_second;
  // Starting from now when the due time has passed keeps idle time from adding up to more than one
  // burst.
  shared_due_ms_ = (shared_started_ ? std::max(shared_due_ms_, now_ms) : now_ms) + interval;
  shared_started_ = true;
}

std::int64_t LoginGuard::AdmitAttempt(std::uint32_t address, std::int64_t now_ms) {
  auto found = by_address_.find(address);
  if (found != by_address_.end() && Forgotten(found->second, now_ms)) {
    by_address_.erase(found);
    found = by_address_.end();
  }
  if (found == by_address_.end()) {
    if (by_address_.size() >= limits_.max_addresses) Prune(now_ms);
    if (by_address_.size() >= limits_.max_addresses) {
      // No room to count this address's failures: it is taken for a
      // guesser's, held to the shared rate only.
      table_full_note_ = true;
      if (const std::int64_t wait = SharedWait(now_ms)) return wait;
      TakeShared(now_ms);
      return 0;
    }
    found = by_address_.emplace(address, Entry{}).first;
  }
  Entry& entry = found->second;
  const bool guessing = entry.failures >= limits_.free_failures;
  if (guessing) {
    // Both waits must be over before a shared slot is taken, so a held attempt uses none and adds
    // no failure.
    const std::int64_t wait = std::max(entry.next_allowed_ms - now_ms, SharedWait(now_ms));
    if (wait > 0) return wait;
    TakeShared(now_ms);
  }
  ++entry.failures;
  entry.last_attempt_ms = now_ms;
  entry.next_allowed_ms = now_ms + DelayAfter(entry.failures);
  return 0;
}

void LoginGuard::RecordSuccess(std::uint32_t address) { by_address_.erase(address); }

bool LoginGuard::TakeTableFullNote() {
  const bool note = table_full_note_;
  table_full_note_ = false;
  return note;
}
