#include "plugin/settings/access_settings.h"

#include <sodium.h>

#include "platform/text.h"
#include "plugin/settings/password_hash.h"

static_assert(AccessSettings::kStoredPasswordCapacity + 1 >= crypto_pwhash_STRBYTES,
              "a stored hash must fit the buffer it is read into");

namespace {

// The settings are C texts: whatever follows a NUL was never part of them.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

void AccessSettings::SetUserName(std::string_view text) {
  text = UpToNul(text);
  if (text.empty()) text = kDefaultUserName;
  platform::CopyCut(szUserName, kUserNameCapacity, text);
}

void AccessSettings::SetPassword(std::string_view text) {
  text = UpToNul(text);
  if (text.empty()) text = kDefaultPassword;
  password_hash_ = HashPassword(text.substr(0, kPasswordCapacity));
}

bool AccessSettings::CheckPassword(std::string_view candidate) const {
  // An empty hash (hashing failed) verifies nothing: no way in rather than
  // any way in.
  return VerifyPassword(password_hash_, UpToNul(candidate));
}

void AccessSettings::SetStoredPassword(std::string_view stored) {
  if (IsPasswordHash(stored)) {
    password_hash_.assign(stored);
  } else {
    SetPassword(stored);
  }
}
