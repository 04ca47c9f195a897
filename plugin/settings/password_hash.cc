#include "plugin/settings/password_hash.h"

#include <sodium.h>

namespace {

// Argon2id at 3 passes over 4 MiB: about 4.5 ms per hash or check on the
// machine this was tuned on (1 pass over 1 MiB took 0.65 ms, 2 over 8 MiB
// 7 ms). Slow enough that a stolen settings file does not give the password
// away cheaply, fast enough that a login does not stall the player's thread.
constexpr unsigned long long kOpsLimit = 3;
constexpr std::size_t kMemLimit = std::size_t{4} << 20;

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::string HashPassword(std::string_view plain) {
  if (!SodiumReady()) return std::string();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, plain.data(), plain.size(), kOpsLimit, kMemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::string();
  }
  return std::string(out);
}

bool IsPasswordHash(std::string_view text) {
  if (!SodiumReady() || text.empty() || text.size() >= crypto_pwhash_STRBYTES) return false;
  const std::string terminated(text);
  if (terminated.find('\0') != std::string::npos) return false;
  // needs_rehash decodes the whole string (algorithm, version, limits, salt,
  // hash) and answers -1 only when it is not a valid hash string at all.
  return crypto_pwhash_str_needs_rehash(terminated.c_str(), kOpsLimit, kMemLimit) != -1;
}

bool VerifyPassword(std::string_view hash, std::string_view candidate) {
  if (!IsPasswordHash(hash)) return false;
  const std::string terminated(hash);
  return crypto_pwhash_str_verify(terminated.c_str(), candidate.data(), candidate.size()) == 0;
}
