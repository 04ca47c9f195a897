// Slows password guessing without slowing anyone else: a few failed logins
// from one address are free, each further attempt from it waits a growing
// delay (server_limits.h), and the attempts of all delayed addresses
// together are judged at a capped rate, so the password hashes they cost
// stay a small share of the player's thread. An address that logs in is
// forgotten, and so its count reset; the table of addresses is bounded.
//
// The guard only decides; whoever holds the attempt (the connection table)
// does the waiting. Times are milliseconds of one monotonic clock.
//
// Thread: the player's. Not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "plugin/server/server_limits.h"

class LoginGuard {
 public:
  explicit LoginGuard(const LoginLimits& limits = {}) : limits_(limits) {}
  LoginGuard(const LoginGuard&) = delete;
  LoginGuard& operator=(const LoginGuard&) = delete;

  void SetLimits(const LoginLimits& limits) { limits_ = limits; }

  // How long a login attempt from address, at now_ms, must wait before it
  // may be judged: 0 to judge it now. An attempt given 0 counts as a failure
  // of the address until RecordSuccess says otherwise, and the next one
  // waits its delay from now. A waiting attempt counts for nothing; ask
  // again once its wait is over.
  std::int64_t AdmitAttempt(std::uint32_t address, std::int64_t now_ms);

  // The attempt admitted last for address logged in: its failures go.
  void RecordSuccess(std::uint32_t address);

  // Failed attempts from address in a row, as kept (0 when not kept).
  int Failures(std::uint32_t address, std::int64_t now_ms) const;
  // How long the next attempt waits after the last of this many failures.
  std::int64_t DelayAfter(int failures) const;
  // Addresses kept.
  std::size_t size() const { return by_address_.size(); }
  // Whether an attempt from an address not kept was counted as a guesser's
  // for want of room, since the last call; for a one-line note.
  bool TakeTableFullNote();

 private:
  struct Entry {
    int failures = 0;
    std::int64_t last_attempt_ms = 0;
    std::int64_t next_allowed_ms = 0;
  };

  bool Forgotten(const Entry& entry, std::int64_t now_ms) const {
    return now_ms - entry.last_attempt_ms >= limits_.memory_ms;
  }
  // Drops the entries forgotten by now.
  void Prune(std::int64_t now_ms);
  // The wait for a token of the shared rate at now_ms (0: one is free), and
  // taking one.
  std::int64_t SharedWait(std::int64_t now_ms) const;
  void TakeShared(std::int64_t now_ms);

  LoginLimits limits_;
  std::unordered_map<std::uint32_t, Entry> by_address_;
  // The shared rate as a schedule: the time by which every token handed out
  // so far would have been earned.
  std::int64_t shared_due_ms_ = 0;
  bool shared_started_ = false;
  bool table_full_note_ = false;
};
