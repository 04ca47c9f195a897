// The stylesheet as the HTML pages copy it, read once and given again for as
// long as the file stays as it was, so that a page costs a look at a watch on
// the file (or, where the file cannot be watched, one stat of it) rather
// than a read of it. An edited, replaced or deleted file, or a new path,
// shows on the next page.
//
// Thread: the player's; one instance lives in the plug-in's state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/path_watch.h"

class StylesheetCache {
 public:
  // The file is copied in chunks of this size; each chunk is taken as a
  // terminated text, so a NUL byte cuts the rest of its chunk.
  static constexpr std::size_t kChunk = 511;

  // The copy of the file at path: its chunks of kChunk bytes, each cut at its
  // first NUL. A missing or unreadable file, or one that is not a regular
  // file (a folder, a FIFO, a device such as /dev/zero, which would never
  // end), gives nothing. The copy is read anew unless the one kept is of the
  // same path and rule and either the watch on the path (armed before the
  // read) has seen no change, or the file's stamp (device, inode, size,
  // mtime, ctime) is unchanged and had settled when it was read. The view
  // stays valid until the next call. REQUIRES: path is a terminated text (or
  // null).
  //
  // With a confining folder (a path set over the web), the file is read only
  // when the file opened is a regular one with one link whose name, links
  // resolved at the time of the read, lies inside that folder and ends in
  // ".css"; any other gives nothing. So a link put in the path's place later
  // (symbolic or hard) leads nowhere.
  std::string_view Contents(const char* path, std::string_view confined_to = {});

 private:
  bool kept_ = false;         // bytes_ may be given again while the watch or stamp holds
  bool settled_ = false;      // stamp_ had settled when bytes_ were read
  bool unwatchable_ = false;  // path_ could not be watched
  std::string path_;
  std::string confined_to_;
  platform::FileStamp stamp_;
  platform::PathWatch watch_;
  std::string bytes_;
};
