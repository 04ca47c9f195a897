// Profile files: one named section of an INI file, read and written key by
// key.
//
// Section and key names match without regard to ASCII case. A missing file,
// section or key reads as the default. Writing replaces the key's value in
// place, or adds the key at the end of its section (creating the section and
// the file when needed); every other section, key, comment and blank line is
// kept in its order. Files by other writers load: CRLF or LF line ends, blanks
// around '=' and around names, a UTF-8 byte-order mark. Every write is atomic:
// the new file is written beside the old one and renamed over it, so a crash at
// any moment leaves the old file or the new one, never a torn one.
#pragma once

#include <cstddef>

namespace platform {

// The value read as a signed decimal (leading blanks, optional sign, digits up
// to the first other character), or def when the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* path);

// Copies the value (or def when the key is missing) into out, at most size - 1
// bytes and a terminator. Returns the number of bytes copied. REQUIRES: size > 0.
std::size_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                    char* out, std::size_t size, const char* path);

// Sets the key's value. False when the file could not be written; the old
// file is then left as it was.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path);

}  // namespace platform
