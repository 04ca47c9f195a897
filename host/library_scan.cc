/*
 * Finds the songs below a folder for adding them to a list. The scan walks the whole tree, puts
 * each regular file's name through the extension test, and returns full paths in sorted order, cut
 * to the caller's limit. Only names decide: no file is opened here, so a broken song is listed
 * too.
 */
#include "host/library_scan.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/text.h"

namespace host {
namespace {

// What TagLib can read and a real output could play. Playlist files are not
// here on purpose: a folder adds songs, not the lists that name them again.
constexpr std::array<std::string_view, 18> kAudioExtensions = {
    "mp3", "mp2", "flac", "ogg", "oga", "opus", "spx", "wav", "aif",
    "aiff", "m4a", "mp4", "aac", "wma", "ape", "wv", "mpc", "tta"};

}  // namespace

bool HasAudioExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return false;
  }
  // The text after the last dot, matched without regard to case: "A.B.MP3" gives "MP3" and passes,
  // while "song." gives an empty extension, which no entry equals.
  const std::string_view ext = path.substr(dot + 1);
  return std::any_of(kAudioExtensions.begin(), kAudioExtensions.end(),
                     [ext](std::string_view known) { return platform::EqualsNoCase(ext, known); });
}

std::vector<std::string> ScanFolder(const std::string& folder, std::size_t max_files) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return files;
  // Results keep the folder as the caller spelled it, with exactly one slash added where it lacks
  // one: "/music" and "/music/" both give "/music/a.mp3".
  const std::string base = (!folder.empty() && folder.back() == '/') ? folder : folder + '/';
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec) || type_ec) continue;
    const std::string relative = it->path().lexically_relative(folder).string();
    if (relative.empty() || !HasAudioExtension(relative)) continue;
    files.push_back(base + relative);
  }
  // Directory order is arbitrary, so sorting comes before the cut; the limit then keeps the same
  // files on every scan of an unchanged tree.
  std::sort(files.begin(), files.end());
  if (files.size() > max_files) files.resize(max_files);
  return files;
}

}  // namespace host
