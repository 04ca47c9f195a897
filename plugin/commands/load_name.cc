#include "plugin/commands/load_name.h"

#include "platform/file.h"

std::string DecodeLoadName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '2' && text[i + 2] == '0') {
      out.push_back(' ');
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodeEveryEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string ResolveLoadName(std::string_view text) {
  // The narrow decoding first, so that a name which exists as it was
  // written (a file named "A%41.mp3") is the one loaded.
  std::string name = DecodeLoadName(text);
  if (IsLoadableName(name)) return name;
  std::string decoded = DecodeEveryEscape(text);
  if (decoded != name && IsLoadableName(decoded)) return decoded;
  return "";
}

bool IsLoadableName(const std::string& name) {
  if (name.find_first_of("?*") != std::string::npos) return false;
  if (name.size() == 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
  // A name with a NUL inside would be checked as one name and loaded as
  // another, shorter one; a request cannot carry one, but be sure.
  if (name.find('\0') != std::string::npos) return false;
  return platform::FileOrFolderExists(name.c_str());
}
