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

}  // namespace

bool IsLoadableName(const std::string& name) {
  if (name.find_first_of("?*") != std::string::npos) return false;
  if (name.size() == 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
  // A name with a NUL inside would be checked as one name and loaded as
  // another, shorter one; a request cannot carry one, but be sure.
  if (name.find('\0') != std::string::npos) return false;
  return platform::FileOrFolderExists(name.c_str());
}
