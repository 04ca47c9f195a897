/*
 * Turns one added path into playlist entries, handing each to a callback; the vector form just
 * collects them. The order of the tests matters: a URL is settled before the disk is touched, and
 * a folder before its name is judged, so a folder called "x.m3u" is scanned, not read as a
 * playlist.
 */
#include "host/library/add_path.h"

#include "host/library/library_scan.h"
#include "host/library/playlist_file.h"
#include "platform/file.h"

namespace host {

void ExpandAddedPathInOrder(const std::string& path, std::size_t max_entries,
                            const std::function<bool(std::string)>& found,
                            const std::function<bool()>& stopped) {
  if (path.empty() || max_entries == 0) return;
  if (IsUrl(path)) {
    found(path);
    return;
  }
  if (platform::StatPath(path.c_str()) == platform::PathKind::kFolder) {
    ScanFolderInOrder(path, max_entries, found, stopped);
    return;
  }
  if (PlaylistFormatOf(path) != PlaylistFormat::kNone) {
    std::vector<std::string> entries;
    ReadPlaylistFile(path, max_entries, &entries);
    for (std::string& entry : entries) {
      if (!found(std::move(entry))) return;
    }
    return;
  }
  found(path);
}

std::vector<std::string> ExpandAddedPath(const std::string& path, std::size_t max_entries) {
  std::vector<std::string> entries;
  ExpandAddedPathInOrder(path, max_entries, [&entries](std::string entry) {
    entries.push_back(std::move(entry));
    // Never stops early, so max_entries is the only bound here.
    return true;
  });
  return entries;
}

bool AddingReadsFiles(const std::string& path) {
  if (path.empty() || IsUrl(path)) return false;
  // The name is tested first, which spares a playlist file the disk lookup.
  return PlaylistFormatOf(path) != PlaylistFormat::kNone ||
         platform::StatPath(path.c_str()) == platform::PathKind::kFolder;
}

}  // namespace host
