// Playlist files as the player reads them: the text parsed for its entries,
// and the same text read back from a real file. Entries are absolute and
// normalised paths, or URLs; there are never more than asked for; reading the
// file gives what parsing its text in its folder gives.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_report.h"
#include "host/library/playlist_file.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kMaxFolderName = 32;
constexpr std::size_t kMaxEntriesAsked = 40;

std::string g_folder;  // scratch folder for the file reads, without a trailing '/'

void RemoveFolder() {
  std::error_code ignored;
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

[[noreturn]] void Fail(const char* what, std::string_view text, std::string_view entry) {
  fuzz::Fail("playlist", what, {{"entry", entry}, {"text", text}});
}

void CheckEntries(const std::vector<std::string>& entries, std::size_t max_entries,
                  std::string_view text) {
  if (entries.size() > max_entries) Fail("more entries than asked for", text, "");
  for (const std::string& entry : entries) {
    if (entry.empty()) Fail("an empty entry", text, entry);
    if (host::IsUrl(entry)) continue;
    if (entry.front() != '/') Fail("a path entry that is not absolute", text, entry);
    if (std::filesystem::path(entry).lexically_normal().string() != entry) {
      Fail("a path entry that is not normalised", text, entry);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = "/dev/shm";
  if (!std::filesystem::is_directory(pattern))
    pattern = std::filesystem::temp_directory_path().string();
  pattern += "/quelvar-playlist-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  g_folder = pattern;
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool pls = input.ConsumeBool();
  const std::size_t max_entries = input.ConsumeIntegralInRange<std::size_t>(0, kMaxEntriesAsked);
  std::string folder_name = input.ConsumeRandomLengthString(kMaxFolderName);
  const std::string text = input.ConsumeRemainingBytesAsString();
  const host::PlaylistFormat format = pls ? host::PlaylistFormat::kPls : host::PlaylistFormat::kM3u;

  // The folder a playlist sits in is absolute (the reader makes it so). A
  // folder that starts with "//" gives entries that start with "//" too, the
  // way the standard library joins paths; the system reads them as "/".
  while (!folder_name.empty() && folder_name.front() == '/') folder_name.erase(0, 1);
  const std::string folder = "/" + folder_name;
  CheckEntries(host::ParsePlaylistText(text, format, folder, max_entries), max_entries, text);

  if (host::PlaylistFormatOf(folder_name + (pls ? ".PlS" : ".m3U8")) != format) {
    Fail("the extension does not name the format", folder_name, "");
  }

  const std::string path = g_folder + (pls ? "/list.pls" : "/list.m3u");
  if (!platform::WriteWholeFile(path.c_str(), text)) return 0;
  std::vector<std::string> read;
  if (!host::ReadPlaylistFile(path, max_entries, &read))
    Fail("a written playlist cannot be read", text, path);
  if (read != host::ParsePlaylistText(text, format, g_folder, max_entries)) {
    Fail("reading the file differs from parsing its text", text, path);
  }
  CheckEntries(read, max_entries, text);
  return 0;
}
