// Passwords at rest: a salted, deliberately slow hash (Argon2id through
// libsodium), tuned so one check costs a few milliseconds.
#pragma once

#include <string>
#include <string_view>

// The hash string for plain (self-describing: algorithm, limits, salt, hash),
// or empty if hashing failed (out of memory).
std::string HashPassword(std::string_view plain);

// True when text is a hash that HashPassword made (as opposed to a legacy
// plain password found in an older settings file).
bool IsPasswordHash(std::string_view text);

// Checks candidate against hash in constant time with respect to the
// password. False for a text that is not a hash.
bool VerifyPassword(std::string_view hash, std::string_view candidate);
