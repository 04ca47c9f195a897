#include "plugin/render/stylesheet_cache.h"

#include <cstring>

#include "plugin/settings/web_paths.h"

namespace {

void ReadChunks(const char* path, std::string_view confined_to, std::string* out) {
  platform::FileReader file;
  if (!file.Open(path)) return;
  // Only a regular file ends: a device such as /dev/zero would be read for
  // ever, on the player's thread.
  if (!file.IsRegularFile()) return;
  // The name of the file opened, not of the path: checked first, a link
  // could be swapped in between the check and the open. A hard link shares
  // another file's contents and tells nothing of where that file lies, so
  // only a file with one link is taken.
  if (!confined_to.empty() &&
      (!file.IsLoneRegularFile() ||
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
  const bool same_source = kept_ && path != nullptr && path_ == path && confined_to_ == confined_to;
  // While the watch has seen nothing, there is nothing to look at.
  if (same_source && watch_.armed() && watch_.Unchanged()) return bytes_;

  // Armed before the stamp and the read, so that a change made while
  // reading shows at the next page. A path found unwatchable is not tried
  // again while it stays the same.
  const bool try_watch = path != nullptr && !(same_source && unwatchable_);
  const bool watched = try_watch && watch_.Arm(path);
  platform::FileStamp stamp;
  const bool regular = path != nullptr && platform::ReadFileStamp(path, &stamp);
  // A stamp that had settled when the copy was read shows any change since.
  if (same_source && settled_ && regular && stamp == stamp_) {
    if (try_watch) unwatchable_ = !watched;
    return bytes_;
  }

  kept_ = false;
  bytes_.clear();
  ReadChunks(path, confined_to, &bytes_);
  settled_ = regular && platform::FileStampSettled(stamp);
  if (regular && (watched || settled_)) {
    kept_ = true;
    path_ = path;
    confined_to_ = confined_to;
    stamp_ = stamp;
    unwatchable_ = !watched;
  } else {
    watch_.Disarm();
  }
  return bytes_;
}
