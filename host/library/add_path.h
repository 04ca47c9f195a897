// What adding one path puts in the playlist: the same rule for the
// WM_COPYDATA IPC_PLAYFILE message and for paths given to the player itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace host {

// The entries path stands for, in playlist order, at most max_entries:
// - a URL: itself;
// - a folder: its audio files, recursively, sorted by path (ScanFolder);
// - a .m3u, .m3u8 or .pls file: the entries it lists (ReadPlaylistFile);
//   nothing when it cannot be read;
// - anything else, a missing file included: itself, one song.
// An empty path gives nothing.
std::vector<std::string> ExpandAddedPath(const std::string& path, std::size_t max_entries);

// The same entries, each handed to found as soon as it is known (a folder's
// files while the folder is still being scanned). Stops when found returns
// false, or when stopped says true (see ScanFolderInOrder).
void ExpandAddedPathInOrder(const std::string& path, std::size_t max_entries,
                            const std::function<bool(std::string)>& found,
                            const std::function<bool()>& stopped = nullptr);

// Whether adding path reads the disk beyond a look at what it is: a folder
// to scan or a playlist file to read. A URL and a song need no reading.
bool AddingReadsFiles(const std::string& path);

}  // namespace host
