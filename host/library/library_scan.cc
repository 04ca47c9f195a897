#include "host/library/library_scan.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text.h"

namespace host {
namespace {

// What TagLib can read and a real output could play. Playlist files are not
// here on purpose: a folder adds songs, not the lists that name them again.
constexpr std::array<std::string_view, 18> kAudioExtensions = {
    "mp3",  "mp2", "flac", "ogg", "oga", "opus", "spx", "wav", "aif",
    "aiff", "m4a", "mp4",  "aac", "wma", "ape",  "wv",  "mpc", "tta"};

}  // namespace

bool HasAudioExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return false;
  }
  const std::string_view ext = path.substr(dot + 1);
  return std::any_of(kAudioExtensions.begin(), kAudioExtensions.end(),
                     [ext](std::string_view known) { return platform::EqualsNoCase(ext, known); });
}

namespace {

namespace fs = std::filesystem;

// One folder's names to visit, sorted the way whole paths sort: a subfolder
// counts as its name and a '/'.
struct Part {
  std::string key;
  bool folder;
};

// Visits dir (path with its trailing '/') in order; false once found has
// said stop or max_files were given.
bool VisitFolder(const std::string& dir, std::size_t max_files, std::size_t& given,
                 const std::function<bool(std::string)>& found,
                 const std::function<bool()>& stopped) {
  if (stopped && stopped()) return false;
  std::error_code ec;
  fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return true;  // unreadable: skipped
  std::vector<Part> parts;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    std::string name = it->path().filename().string();
    // A link to a folder is not followed; a link to a file is that file.
    if (!it->is_symlink(type_ec) && it->is_directory(type_ec) && !type_ec) {
      parts.push_back({name + '/', true});
      continue;
    }
    type_ec.clear();
    if (it->is_regular_file(type_ec) && !type_ec && HasAudioExtension(name)) {
      parts.push_back({std::move(name), false});
    }
  }
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.key < b.key; });
  for (Part& part : parts) {
    if (part.folder) {
      if (!VisitFolder(dir + part.key, max_files, given, found, stopped)) return false;
      continue;
    }
    if (given >= max_files) return false;
    ++given;
    if (!found(dir + part.key)) return false;
  }
  return true;
}

}  // namespace

void ScanFolderInOrder(const std::string& folder, std::size_t max_files,
                       const std::function<bool(std::string)>& found,
                       const std::function<bool()>& stopped) {
  std::error_code ec;
  if (folder.empty() || max_files == 0 || !fs::is_directory(folder, ec)) return;
  const std::string base = folder.back() == '/' ? folder : folder + '/';
  std::size_t given = 0;
  VisitFolder(base, max_files, given, found, stopped);
}

std::vector<std::string> ScanFolder(const std::string& folder, std::size_t max_files) {
  std::vector<std::string> files;
  ScanFolderInOrder(folder, max_files, [&files](std::string file) {
    files.push_back(std::move(file));
    return true;
  });
  return files;
}

}  // namespace host
