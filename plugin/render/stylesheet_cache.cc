#include "plugin/render/stylesheet_cache.h"

#include <cstring>

#include "plugin/settings/web_paths.h"

namespace {

void ReadChunks(const char* path, std::string_view confined_to, std::string* out) {
  platform::FileReader file;
  if (!file.Open(path)) return;
  // The name of the file opened, not of the path: checked first, a link
  // could be swapped in between the check and the open.
  if (!confined_to.empty() &&
      (!file.IsRegularFile() ||
       !WebPathNamesKind(file.OpenedName(), std::string(confined_to), kStylesheetSuffixes))) {
    return;
  }
  char chunk[StylesheetCache::kChunk];
  // Until the end of the file or a failed read.
  for (long got; (got = file.Read(chunk, StylesheetCache::kChunk)) > 0;) {
    out->append(chunk, strnlen(chunk, static_cast<std::size_t>(got)));
  }
}

}  // namespace

std::string_view StylesheetCache::Contents(const char* path, std::string_view confined_to) {
  platform::FileStamp stamp;
  const bool regular = path != nullptr && platform::ReadFileStamp(path, &stamp);
  if (kept_ && regular && stamp == stamp_ && path_ == path && confined_to_ == confined_to) {
    return bytes_;
  }

  // Stamped before the read: a change while reading gives a newer stamp at
  // the next page, which then reads again.
  kept_ = false;
  bytes_.clear();
  ReadChunks(path, confined_to, &bytes_);
  if (regular && platform::FileStampSettled(stamp)) {
    kept_ = true;
    path_ = path;
    confined_to_ = confined_to;
    stamp_ = stamp;
  }
  return bytes_;
}
