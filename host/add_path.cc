/*
 * Expands one added path into playlist entries: a folder through its scan, a playlist file through
 * its reader, a URL or anything else as itself.
 */
#include "host/add_path.h"

#include "host/library_scan.h"
#include "host/playlist_file.h"
#include "platform/file.h"

namespace host {

std::vector<std::string> ExpandAddedPath(const std::string& path, std::size_t max_entries) {
  std::vector<std::string> entries;
  if (path.empty() || max_entries == 0) return entries;
  // Tested first, so a URL is not looked up on disk or read as a playlist, whatever its ending.
  if (IsUrl(path)) {
    entries.push_back(path);
    return entries;
  }
  if (platform::StatPath(path.c_str()) == platform::PathKind::kFolder) {
    return ScanFolder(path, max_entries);
  }
  if (PlaylistFormatOf(path) != PlaylistFormat::kNone) {
    ReadPlaylistFile(path, max_entries, &entries);
    return entries;
  }
  entries.push_back(path);
  return entries;
}

}  // namespace host
