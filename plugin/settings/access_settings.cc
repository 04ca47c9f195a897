/*
 * Fills the account from typed or stored text: names are cut to fit, passwords live on only as a
 * hash, and stored text that is no hash takes the same path as a typed password.
 */
#include "plugin/settings/access_settings.h"

#include <sodium.h>

#include "platform/text.h"
#include "plugin/settings/password_hash.h"

static_assert(AccessSettings::kStoredPasswordCapacity + 1 >= crypto_pwhash_STRBYTES,
              "a stored hash must fit the buffer it is read into");

void AccessSettings::SetUserName(std::string_view text) {
  text = platform::UpToNul(text);
  if (text.empty()) text = kDefaultUserName;
  platform::CopyCut(szUserName, kUserNameCapacity, text);
}

void AccessSettings::SetPassword(std::string_view text) {
  text = platform::UpToNul(text);
  if (text.empty()) text = kDefaultPassword;
  password_hash_ = HashPassword(text.substr(0, kPasswordCapacity));
}

bool AccessSettings::CheckPassword(std::string_view candidate) const {
  // An empty hash (hashing failed) verifies nothing: no way in rather than
  // any way in.
  return VerifyPassword(password_hash_, platform::UpToNul(candidate));
}

void AccessSettings::SetStoredPassword(std::string_view stored) {
  if (IsPasswordHash(stored)) {
    password_hash_.assign(stored);
  } else {
    // Text that is no hash, empty included, goes through the NUL cut, the default and the
    // 30-character cut.
    SetPassword(stored);
  }
}
