/*
 * Decides whether a path resolves to somewhere below a folder, and whether its last component ends
 * in one of the given suffixes.
 */
#include "plugin/settings/web_paths.h"

#include "platform/file.h"
#include "platform/text.h"

std::string ResolvedInsideFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return std::string();
  std::string resolved = platform::ResolvePath(path.c_str());
  std::string base = platform::ResolvePath(folder.c_str());
  if (resolved.empty() || base.empty()) return std::string();
  // Without the closing slash, "/a/bc" would match the base "/a/b" by prefix.
  if (base.back() != '/') base.push_back('/');
  // The strict size test excludes the folder itself.
  const bool inside = resolved.size() > base.size() && resolved.compare(0, base.size(), base) == 0;
  return inside ? resolved : std::string();
}

bool PathIsInsideFolder(const std::string& path, const std::string& folder) {
  return !ResolvedInsideFolder(path, folder).empty();
}

bool NameEndsWithOneOf(std::string_view path, const std::string_view* suffixes, std::size_t count) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view suffix = suffixes[i];
    // Something must precede the suffix: a file named just ".css" does not match ".css".
    if (name.size() > suffix.size() &&
        platform::EqualsNoCase(name.substr(name.size() - suffix.size()), suffix)) {
      return true;
    }
  }
  return false;
}
