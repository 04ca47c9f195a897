// Playlist files: .m3u, .m3u8 and .pls, recognised by their extension in any
// letter case. Parsing is a pure function of the text, so it is tested without
// files; reading adds the file system around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class PlaylistFormat { kNone, kM3u, kPls };

// The format the file name's extension names: .m3u and .m3u8 are kM3u, .pls
// is kPls, anything else kNone (a song, not a playlist).
PlaylistFormat PlaylistFormatOf(std::string_view path);

// The biggest playlist file read; the rest of a larger file is ignored, so a
// huge or endless file cannot exhaust memory.
constexpr std::size_t kMaxPlaylistFileBytes = 64u << 20;

// True for an entry that names a stream ("http://host/x", any scheme of
// letters, digits, '+', '-' or '.' before "://") rather than a file.
bool IsUrl(std::string_view entry);

// The entries of a playlist text in their order, each made absolute:
// - m3u: one entry per line; empty lines and lines starting with '#' (comments
//   and #EXTM3U/#EXTINF) are skipped; CR before LF is dropped.
// - pls: the values of the FileN keys (key names in any case), ordered by N;
//   other keys, section headers and comment lines (';' or '#') are skipped.
// A leading UTF-8 byte-order mark is dropped. URLs are kept as they are;
// "file://" URLs become the local path they name (percent escapes decoded);
// an absolute path is normalised; a relative path is resolved against folder
// (the playlist file's own folder) and normalised. At most max_entries are
// returned.
std::vector<std::string> ParsePlaylistText(std::string_view text, PlaylistFormat format,
                                           std::string_view folder, std::size_t max_entries);

// Reads the playlist file at path (format by its extension) and parses it
// with its folder. False, with *entries untouched, when the file is not a
// playlist by extension or cannot be read.
bool ReadPlaylistFile(const std::string& path, std::size_t max_entries,
                      std::vector<std::string>* entries);

}  // namespace host
