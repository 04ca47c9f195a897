#include "plugin/render/stylesheet_cache.h"

#include <cstring>

namespace {

void ReadChunks(const char* path, std::string* out) {
  platform::FileReader file;
  if (!file.Open(path)) return;
  char chunk[StylesheetCache::kChunk];
  // Until the end of the file or a failed read.
  for (long got; (got = file.Read(chunk, StylesheetCache::kChunk)) > 0;) {
    out->append(chunk, strnlen(chunk, static_cast<std::size_t>(got)));
  }
}

}  // namespace

std::string_view StylesheetCache::Contents(const char* path) {
  platform::FileStamp stamp;
  const bool regular = path != nullptr && platform::ReadFileStamp(path, &stamp);
  if (kept_ && regular && stamp == stamp_ && path_ == path) return bytes_;

  // Stamped before the read: a change while reading gives a newer stamp at
  // the next page, which then reads again.
  kept_ = false;
  bytes_.clear();
  ReadChunks(path, &bytes_);
  if (regular && platform::FileStampSettled(stamp)) {
    kept_ = true;
    path_ = path;
    stamp_ = stamp;
  }
  return bytes_;
}
