// Adding a folder: every audio file below it, found recursively and sorted by
// path, so a music library lands in the playlist in a stable, readable order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// True when the file name's extension is one the player treats as audio
// (mp3, flac, ogg, opus, wav, m4a, ...), compared without regard to ASCII case.
bool HasAudioExtension(std::string_view path);

// The audio files below folder (subfolders included, symbolic links to
// folders not followed, unreadable subfolders skipped), sorted by byte order
// of their paths, at most max_files of them (the first ones in that order).
// Each path is folder joined with the file's path below it. An unreadable or
// missing folder gives an empty list.
std::vector<std::string> ScanFolder(const std::string& folder, std::size_t max_files);

// The same files in the same order, each handed to found as soon as it is
// met, folder by folder (each folder's names sorted, a folder's name counting
// as itself and a '/'), so a large library shows its first files at once.
// Stops after max_files, when found returns false, or when stopped (if
// given, asked before each folder is read) says true: a scan through folders
// without audio files calls found for nothing, and still stops.
void ScanFolderInOrder(const std::string& folder, std::size_t max_files,
                       const std::function<bool(std::string)>& found,
                       const std::function<bool()>& stopped = nullptr);

}  // namespace host
