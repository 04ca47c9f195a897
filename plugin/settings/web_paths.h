// Which files a path set over the web may name. The stylesheet is copied into
// every page and the log file is appended to, and the plug-in's folder also
// holds the settings file (password hash, saved logins), the plug-in itself
// and other plug-ins' files: a web path must resolve inside that folder, to a
// name of its setting's kind, or a client could read those files through the
// pages or write into them through the log. The configuration dialog may set
// any path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The names a web path may resolve to, by the setting it is for (any case).
inline constexpr std::string_view kStylesheetSuffixes[] = {".css"};
inline constexpr std::string_view kLogSuffixes[] = {".log", ".txt"};

// The resolved form of path (see platform::ResolvePath) when it lies inside
// folder (the plug-in's folder, with or without its trailing '/'), symbolic
// links and ".." resolved; empty otherwise. The folder itself is not inside.
std::string ResolvedInsideFolder(const std::string& path, const std::string& folder);

// True when ResolvedInsideFolder gives a path.
bool PathIsInsideFolder(const std::string& path, const std::string& folder);

// Whether the last part of path is a name (more than the suffix alone)
// ending in one of the count suffixes, in any case.
bool NameEndsWithOneOf(std::string_view path, const std::string_view* suffixes, std::size_t count);

// Whether path resolves inside folder to a name ending in one of suffixes:
// the rule for a path of that kind set over the web.
template <std::size_t N>
bool WebPathNamesKind(const std::string& path, const std::string& folder,
                      const std::string_view (&suffixes)[N]) {
  const std::string resolved = ResolvedInsideFolder(path, folder);
  return !resolved.empty() && NameEndsWithOneOf(resolved, suffixes, N);
}
