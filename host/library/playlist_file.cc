/*
 * Turns M3U and PLS playlists into a list of absolute paths and URLs. ReadPlaylistFile picks the
 * format from the extension, loads the text up to a size limit and passes it to ParsePlaylistText
 * with the playlist's own folder. The parser goes line by line and sends each entry through
 * ResolveEntry, which leaves remote URLs alone, turns local file URLs into paths and joins
 * relative paths to that folder. Whether an entry exists on disk is not checked.
 */
#include "host/library/playlist_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "platform/file.h"
#include "platform/text.h"

namespace host {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kFileScheme = "file://";
constexpr std::size_t kReadChunk = 16u << 10;

std::string_view Extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/my.lists/mix" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "file:///music/a%20b.mp3" -> "/music/a b.mp3". Only local URLs (an empty
// host or "localhost") name a path; others stay as URLs.
std::optional<std::string> LocalPathOfFileUrl(std::string_view url) {
  std::string_view rest = url.substr(kFileScheme.size());
  // Only the host name is dropped, so "localhost/a.mp3" becomes "/a.mp3", while "localhosts/a.mp3"
  // leaves "s/a.mp3" and is refused below for lacking the leading slash.
  if (platform::CompareNoCase(rest.substr(0, 9), "localhost") == 0) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A percent sign without two hex digits after it is kept as it stands, so "/100%.mp3"
    // survives. For "%20" the byte is 2 * 16 + 0 = 32, a space.
    if (rest[i] == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 &&
        HexDigit(rest[i + 2]) >= 0) {
      const char byte = static_cast<char>(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
      if (byte == '\0') return std::nullopt;  // a name cannot hold a NUL
      path += byte;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

// One entry made absolute, or nothing for an entry that names nothing.
std::optional<std::string> ResolveEntry(std::string_view entry, std::string_view folder) {
  entry = TrimSpaces(entry);
  if (entry.empty()) return std::nullopt;
  if (IsUrl(entry)) {
    if (platform::CompareNoCase(entry.substr(0, kFileScheme.size()), kFileScheme) != 0) {
      return std::string(entry);
    }
    std::optional<std::string> local = LocalPathOfFileUrl(entry);
    if (!local) return std::string(entry);
    return std::filesystem::path(*local).lexically_normal().string();
  }
  std::filesystem::path path(entry);
  if (path.is_relative()) path = std::filesystem::path(folder) / path;
  // Normalizing works on the text alone: "../a.mp3" in "/music/lists" becomes "/music/a.mp3",
  // without following symbolic links.
  return path.lexically_normal().string();
}

// "File12" -> 12; anything else, nothing.
std::optional<long> PlsFileNumber(std::string_view key) {
  key = TrimSpaces(key);
  if (key.size() < 5 || platform::CompareNoCase(key.substr(0, 4), "file") != 0) return std::nullopt;
  long n = 0;
  for (char c : key.substr(4)) {
    if (c < '0' || c > '9') return std::nullopt;
    // Checked before multiplying, so n never exceeds 1000000009, which fits even a 32-bit long.
    if (n > 100000000) return std::nullopt;  // no playlist numbers entries that far
    n = n * 10 + (c - '0');
  }
  return n;
}

template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
  // A final newline leaves the text empty and ends the loop, so it yields no extra blank line. The
  // callback returns false to stop early.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!fn(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

PlaylistFormat PlaylistFormatOf(std::string_view path) {
  const std::string_view ext = Extension(path);
  if (platform::EqualsNoCase(ext, "m3u") || platform::EqualsNoCase(ext, "m3u8")) {
    return PlaylistFormat::kM3u;
  }
  if (platform::EqualsNoCase(ext, "pls")) return PlaylistFormat::kPls;
  return PlaylistFormat::kNone;
}

bool IsUrl(std::string_view entry) {
  const std::size_t colon = entry.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(entry[0])) return false;
  return std::all_of(entry.begin(), entry.begin() + static_cast<long>(colon), [&](char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

std::vector<std::string> ParsePlaylistText(std::string_view text, PlaylistFormat format,
                                           std::string_view folder, std::size_t max_entries) {
  std::vector<std::string> entries;
  // Left in place, the mark would hide a leading '#' or '[' on the first line.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  if (format == PlaylistFormat::kM3u) {
    ForEachLine(text, [&](std::string_view line) {
      if (entries.size() >= max_entries) return false;
      const std::string_view trimmed = TrimSpaces(line);
      if (trimmed.empty() || trimmed.front() == '#') return true;
      if (std::optional<std::string> entry = ResolveEntry(trimmed, folder)) {
        entries.push_back(std::move(*entry));
      }
      return true;
    });
  } else if (format == PlaylistFormat::kPls) {
    // Ordered by number, and a number given twice keeps its first value.
    std::map<long, std::string> numbered;
    ForEachLine(text, [&](std::string_view line) {
      // The cap counts entries in file order, before sorting: with a cap of 2, File3, File1, File2
      // gives File1 and then File3.
      if (numbered.size() >= max_entries) return false;
      const std::string_view trimmed = TrimSpaces(line);
      if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' ||
          trimmed.front() == '[') {
        return true;
      }
      // Splits at the first '=', so a URL with more of them in its query stays whole.
      const std::size_t equals = trimmed.find('=');
      if (equals == std::string_view::npos) return true;
      const std::optional<long> number = PlsFileNumber(trimmed.substr(0, equals));
      // Keys such as Title1 and Length1 have no file number and are passed over here.
      if (!number || numbered.count(*number)) return true;
      if (std::optional<std::string> entry = ResolveEntry(trimmed.substr(equals + 1), folder)) {
        numbered.emplace(*number, std::move(*entry));
      }
      return true;
    });
    for (auto& [number, entry] : numbered) entries.push_back(std::move(entry));
  }
  return entries;
}

// On false, entries is left as it was. On success its former contents are replaced, and an empty
// playlist gives true with an empty list.
bool ReadPlaylistFile(const std::string& path, std::size_t max_entries,
                      std::vector<std::string>* entries) {
  const PlaylistFormat format = PlaylistFormatOf(path);
  if (format == PlaylistFormat::kNone) return false;
  if (platform::StatPath(path.c_str()) != platform::PathKind::kFile) return false;
  platform::FileReader reader;
  if (!reader.Open(path.c_str())) return false;
  std::string text;
  char chunk[kReadChunk];
  while (text.size() < kMaxPlaylistFileBytes) {
    // The last read is shortened so that the text never grows past the limit; the rest of a longer
    // file stays unread.
    const std::size_t want = std::min(sizeof chunk, kMaxPlaylistFileBytes - text.size());
    const long got = reader.Read(chunk, want);
    if (got < 0) return false;
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  // Entries come out absolute even when the playlist was named relatively.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // If no absolute path can be made, the path as given supplies the folder. A bare file name then
  // has an empty parent, for which "." is used below.
  const std::string folder = (ec ? std::filesystem::path(path) : absolute).parent_path().string();
  *entries = ParsePlaylistText(text, format, folder.empty() ? "." : folder, max_entries);
  return true;
}

}  // namespace host
