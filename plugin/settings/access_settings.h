// The plug-in's on/off switch, the login requirement and the single account.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#ifndef QUELVAR_DEFAULT_PASSWORD
#error "QUELVAR_DEFAULT_PASSWORD is a build setting (CMake cache entry of the same name)"
#endif

// A plain record: the settings table (settings_fields.h) loads and saves it.
struct AccessSettings {
  static constexpr std::size_t kUserNameCapacity = 30;
  static constexpr std::size_t kPasswordCapacity = 30;
  // PASSWORD as read: room for a whole hash string (or a legacy plain value).
  static constexpr std::size_t kStoredPasswordCapacity = 127;
  static constexpr const char* kDefaultUserName = "admin";
  static constexpr const char* kDefaultPassword = QUELVAR_DEFAULT_PASSWORD;

  bool bIsPluginEnabled = false;
  bool bRequireLogin = false;
  char szUserName[kUserNameCapacity + 1] = {};

  // Stores text cut to 30 characters; an empty text stores "admin".
  void SetUserName(std::string_view text);
  // Keeps only the hash of text cut to 30 characters; an empty text sets the
  // default password. The plain text is not kept.
  void SetPassword(std::string_view text);
  // True when candidate is the account's password (exact, letter case
  // included), checked in constant time.
  bool CheckPassword(std::string_view candidate) const;
  // The stored hash, as the settings file keeps it. Empty before loading.
  const std::string& PasswordHash() const { return password_hash_; }

  // PASSWORD as the settings file holds it: a hash is kept as it is; any
  // other value is a legacy plain password, taken as the password (its first
  // 30 characters, as before) and so written hashed by the next save.
  void SetStoredPassword(std::string_view stored);

 private:
  std::string password_hash_;
};
