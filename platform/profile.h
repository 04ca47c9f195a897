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
//
// The layout, as read:
//   - a line is ended by LF or CRLF; blanks are spaces and tabs;
//   - "[name]" (blanks allowed around the line and the name; anything after
//     the ']' ignored) starts a section; lines before the first one belong
//     to none;
//   - a line whose first non-blank is ';' or '#' is a comment; a line with no
//     '=' is ignored; otherwise the key is the text before the first '=' and
//     the value the text after it, each trimmed of blanks; a value that then
//     starts and ends with '"' loses that one pair of quotes;
//   - a section that appears twice is read as one; when a key appears twice,
//     its first line counts.
// As written:
//   - a key that exists keeps its line, its spelling and the blanks up to its
//     value; only the value changes. A new key goes right after the last key
//     line of the section (its first occurrence) as "KEY=value"; a missing
//     section is appended at the end of the file as "[section]" and its key;
//   - a value with a blank at either end, or one that starts and ends with
//     '"', is written inside a pair of '"', so that every value reads back
//     exactly as written, blanks and quotes included;
//   - new lines take the line end of the file's first line; a new file gets
//     LF. A byte-order mark is kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The value read as a signed decimal (leading blanks, optional sign, digits up
// to the first other character; 0 when there are no digits; a number beyond
// the range of int gives INT_MAX or INT_MIN), or def when the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* path);

// Copies the value (or def when the key is missing) into out, at most size - 1
// bytes and a terminator. Returns the number of bytes copied. REQUIRES: size > 0.
std::size_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                    char* out, std::size_t size, const char* path);

// Sets the key's value. False when the file could not be written; the old
// file is then left as it was. Also false, with nothing written, for an entry
// the file cannot hold (see IsWritableProfileEntry). A file that exists but
// cannot be read is never replaced. Writing the value a key already has
// leaves the file alone.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path);

// The text operations beneath the file functions, on a file's whole contents.

// True when the section holds the key; *value is then its value as read.
bool FindProfileValue(std::string_view contents, std::string_view section, std::string_view key,
                      std::string* value);

// False for what no line of the file could hold and read back: a section or
// key that is empty after trimming, a section with ']', a key with '=' or
// starting with '[', ';' or '#', and any name or value with a line break.
// (A value with a line break would otherwise add lines of its own, keys
// included, to the file.)
bool IsWritableProfileEntry(std::string_view section, std::string_view key, std::string_view value);

// The contents with the key set to value by the rules above.
// REQUIRES: IsWritableProfileEntry(section, key, value).
std::string SetProfileValue(std::string_view contents, std::string_view section,
                            std::string_view key, std::string_view value);

// The signed decimal at the start of text, as GetPrivateProfileInt reads it.
int ParseProfileInt(std::string_view text);

// One section of a file's contents, edited in memory: Find and Set give
// exactly what FindProfileValue and SetProfileValue give on the text so far,
// each in time that does not grow with the file, so saving thousands of keys
// stays linear. Lines are kept as they are, other sections included.
class ProfileSectionEditor {
 public:
  ProfileSectionEditor(std::string_view contents, std::string_view section);
  ~ProfileSectionEditor();
  ProfileSectionEditor(const ProfileSectionEditor&) = delete;
  ProfileSectionEditor& operator=(const ProfileSectionEditor&) = delete;

  bool Find(std::string_view key, std::string* value) const;
  // REQUIRES: IsWritableProfileEntry(section, key, value).
  void Set(std::string_view key, std::string_view value);
  // The whole contents as they now stand.
  std::string Text() const;

 private:
  struct Lines;
  std::unique_ptr<Lines> lines_;
};

}  // namespace platform
