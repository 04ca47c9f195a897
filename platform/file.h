// Files, the few ways the plug-in and the player use them. Each call opens
// and closes the file; nothing is held open between calls, except by an
// OverwrittenFile, which keeps its one file open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/path_watch.h"

namespace platform {

// Appends data to the file, creating it (0644 less the umask) when missing.
// False on failure; a failed write may leave part of data appended. Only a
// regular file is written: anything else at path (a folder, a FIFO, a
// device) fails at once, without waiting for a reader.
bool AppendToFile(const char* path, std::string_view data);

// Appends data as AppendToFile does, but only to a file that accept takes,
// given the absolute name of the file opened (links resolved, as the kernel
// knows it at the open), so that a link put where the file belongs cannot
// lead the write elsewhere. Only a regular file with one link is written: a
// hard link put in its place would share another file's contents, wherever
// that file lies. A missing file is created at path itself, never through a
// symbolic link. False when refused (errno EACCES; a file created for it
// stays, empty) or failed.
bool AppendToAcceptedFile(const char* path, std::string_view data,
                          const std::function<bool(const std::string& opened_name)>& accept);

// Replaces the file's contents with data (creating it). False on failure;
// only a regular file is written, as by AppendToFile.
bool WriteWholeFile(const char* path, std::string_view data);

// Makes the regular file at path hold exactly data, creating it (0644 less
// the umask) when missing, without first cutting it to nothing: data is
// written over the old bytes from the start and only an old tail longer than
// data is cut off. For a file rewritten on every call: a file system that
// flushes a file truncated to zero when it is closed (ext4's auto_da_alloc)
// would otherwise put a disk write on every call. A reader may meanwhile see
// old and new bytes mixed; where that matters, use ReplaceFileAtomically.
// Nothing is written through what may have been put in the file's place:
// the file is opened without following a symbolic link, and only a regular
// file with one link is written. Anything else at path (a symbolic link,
// dangling or not, a hard link to another file, a FIFO, a device) is
// replaced by a fresh regular file (made beside it, renamed over it); what
// cannot be replaced (a folder) fails, unchanged. False on failure, with
// errno telling why; the file may then hold part of data over the old
// contents.
bool OverwriteFile(const char* path, std::string_view data);

// A file rewritten whole again and again (a record of the latest answer),
// kept open from one write to the next, so that a write costs the write
// itself and a look at a PathWatch on the path rather than an open and a
// close as well. Where the path cannot be watched, each write stats the path
// instead.
// Thread: one at a time. Not copyable.
class OverwrittenFile {
 public:
  OverwrittenFile() = default;
  // Closes the file kept open, if any.
  ~OverwrittenFile();
  OverwrittenFile(const OverwrittenFile&) = delete;
  OverwrittenFile& operator=(const OverwrittenFile&) = delete;

  // Does what OverwriteFile(path, data) does. The file kept from the last
  // write is written when path still names it (the same path, and either
  // the watch (PathWatch::ArmForHolder) saw nothing done to the file or its
  // name by anyone else, or an lstat of the name shows the same device and inode and one
  // link); otherwise (another path; the file deleted, renamed away,
  // replaced or linked elsewhere) it is closed and path opened anew,
  // created when missing. While the watch sees nothing, a write costs no
  // stat. False on failure, with errno telling why; no file is kept open
  // then.
  bool Write(const char* path, std::string_view data);

  // Closes the file kept open, if any. False when the close reported an
  // error (errno tells it).
  bool Close();
  bool is_open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::uint64_t size_ = 0;  // what the last write left in the file
  PathWatch watch_;
};

// Writes data to a temporary file beside path, flushes it and renames it over
// path, so readers see the old or the new contents whole. False on failure,
// with the old file untouched and the temporary file removed; a file this
// process may not write (read-only to it) is not replaced either (EACCES). The new file
// keeps the old one's permissions (new files: 0644 less the umask); when path
// is a symbolic link, the file it points to is replaced and the link kept.
bool ReplaceFileAtomically(const char* path, std::string_view data);

// Reads the whole file into out. False when it cannot be read, with errno
// telling why (ENOENT: there is no such file); out is then unchanged.
bool ReadWholeFile(const char* path, std::string* out);

// Reads the file at path (links followed) into out when it is a regular file
// of at most max_bytes. False otherwise, with errno telling why: ENOENT no
// such file, EINVAL not a regular file (a folder, a device such as
// /dev/zero, a FIFO: none is read at all), EFBIG larger than max_bytes
// (nothing beyond max_bytes + 1 bytes is read, however large the file or
// however it grows), or the error of the open or read. out is then unchanged.
bool ReadRegularFile(const char* path, std::size_t max_bytes, std::string* out);

// Removes the temporary files that ReplaceFileAtomically left beside path
// (path's target when path is a symbolic link) in a process that no longer
// runs: "<name>.tmp-<pid>-<n>" whose <pid> is no running process. Those of
// running processes, this one included, may still be renamed into place and
// are left. Returns the number removed.
int RemoveStaleTemporaries(const char* path);

// Reads a file in chunks.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Open(const char* path);
  bool is_open() const { return fd_ >= 0; }
  // Reads up to len bytes: the count, 0 at the end, -1 on error or not open.
  long Read(char* buffer, std::size_t len);
  // The absolute name of the file that is open, links resolved, as the
  // kernel knows it now (so a link swapped after the open does not change
  // it); empty when nothing is open or the name cannot be had.
  std::string OpenedName() const;
  // Whether the file that is open is a regular file.
  bool IsRegularFile() const;
  // Whether it is a regular file with one link only, so no other name, which
  // might lie anywhere, shares its contents.
  bool IsLoneRegularFile() const;
  void Close();

 private:
  int fd_ = -1;
};

// What a stat of a regular file shows of its identity and state, so that a
// copy of its contents can be kept until the file changes. Writing,
// truncating, renaming another file over it or deleting and recreating it
// changes the stamp, except that a change landing within the same tick of the
// file system's coarse clock as the stamp's mtime, at the same size, may not;
// see FileStampSettled.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_sec = 0;
  std::int64_t mtime_nsec = 0;
  std::int64_t ctime_sec = 0;
  std::int64_t ctime_nsec = 0;

  bool operator==(const FileStamp&) const = default;
};

// A stamp's mtime must lie this far behind the wall clock before any later
// change is sure to show: timestamps advance in ticks of a few milliseconds
// on ext4 and of two seconds on FAT.
constexpr std::int64_t kFileStampSettleSeconds = 2;

// The stamp of the regular file at path (symbolic links followed). False
// when there is no regular file there to stat; *stamp is then unchanged.
bool ReadFileStamp(const char* path, FileStamp* stamp);

// True when stamp's mtime lies at least kFileStampSettleSeconds behind the
// wall clock now, so that any later change to the file gives a different
// stamp. A file changed more recently (or stamped in the future) may change
// again unseen: a copy of it must not be trusted.
bool FileStampSettled(const FileStamp& stamp);

enum class PathKind { kNone, kFile, kFolder, kOther };

// What stands at path (following symbolic links).
PathKind StatPath(const char* path);
// True for an existing file or folder.
bool FileOrFolderExists(const char* path);

// The absolute, normalised form of path with symbolic links resolved, as far
// as the path exists; the parts from the first missing one on are kept as
// written, less "." parts (a missing last part is the usual case). A relative
// path starts at the current folder. Empty on failure: a ".." below a missing
// part (no folder to climb out of), a part below a file, a loop of links, or
// a part that cannot be looked at. Used to confine paths to a folder, so ".."
// is always taken after the links before it are followed, as the kernel does.
std::string ResolvePath(const char* path);

}  // namespace platform
