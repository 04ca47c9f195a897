#include "platform/file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr mode_t kNewFileMode = 0644;  // less the process's umask
// Symbolic links followed while resolving one path, as the kernel allows.
constexpr int kMaxSymlinkHops = 40;
// Attempts at a fresh temporary name before giving up (a name can be taken
// by a leftover of a crashed writer that had the same process id).
constexpr int kTempNameAttempts = 16;
constexpr std::size_t kReadChunk = 64 * 1024;

// Closes fd keeping errno as the failing call left it.
void CloseKeepErrno(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Opens path with flags (non-blocking, close-on-exec; new files get
// kNewFileMode) when what it opens is a regular file, with its stat in
// *info; else -1 with errno set (EINVAL: not a regular file). Non-blocking,
// so that a FIFO in the file's place neither holds the thread nor is taken
// for the file.
int OpenRegularFile(const char* path, int flags, struct stat* info) {
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return -1;
  if (fstat(fd, info) != 0) {
    CloseKeepErrno(fd);
    return -1;
  }
  if (!S_ISREG(info->st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// True for a regular file with no other name: nothing written to it shows
// anywhere else. A second hard link may be someone else's file, linked in
// where this one belongs, or a copy of this one taken out of its folder.
bool IsLoneRegularFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// Opens the lone regular file at path for writing, creating it when
// missing, without following a symbolic link at path, with its stat in
// *info; else -1 with errno set: ELOOP a symbolic link, EMLINK a regular
// file with more than one link, EINVAL something else that is no regular
// file (a FIFO, a device), EISDIR a folder. What is there is looked at
// before it is opened, so a device is never opened, and checked again on
// the file opened, for a swap in between.
int OpenLoneFile(const char* path, struct stat* info) {
  struct stat named {};
  if (lstat(path, &named) == 0 && !IsLoneRegularFile(named)) {
    errno = S_ISLNK(named.st_mode)   ? ELOOP
            : S_ISREG(named.st_mode) ? EMLINK
            : S_ISDIR(named.st_mode) ? EISDIR
                                     : EINVAL;
    return -1;
  }
  const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY, info);
  if (fd < 0) {
    // A FIFO swapped in without a reader, or a device without its driver.
    if (errno == ENXIO) errno = EINVAL;
    return -1;
  }
  if (info->st_nlink != 1) {
    close(fd);
    errno = EMLINK;
    return -1;
  }
  return fd;
}

// Whether errno (from OpenLoneFile) says that something other than a lone
// regular file is at the path, which a fresh file may replace.
bool IsNotALoneFile(int error) {
  return error == ELOOP || error == EMLINK || error == EINVAL || error == EISDIR;
}

// Puts a fresh, empty regular file at path in place of what is there (a
// link, a FIFO, a device, an empty folder cannot be renamed over and
// stays): made beside it under a name no one else has, then renamed over
// it, which replaces the name itself and never writes through it. The
// descriptor, open for writing, with its stat in *info; -1 with errno set on
// failure, with nothing left behind.
int ReplaceWithFreshFile(const char* path, struct stat* info) {
  static std::atomic<unsigned> serial{0};
  const std::string fresh =
      std::string(path) + ".fresh-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  const int fd =
      open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return -1;
  if (fstat(fd, info) != 0 || rename(fresh.c_str(), path) != 0) {
    const int saved = errno;
    close(fd);
    unlink(fresh.c_str());
    errno = saved;
    return -1;
  }
  return fd;
}

// The absolute name of the file open as fd, links resolved, as the kernel
// knows it now; empty when it cannot be had.
std::string NameOfOpenFile(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char name[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), name, sizeof name);
  // A full buffer may be a cut name; a deleted file's name is no name.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof name || name[0] != '/') return std::string();
  std::string result(name, static_cast<std::size_t>(n));
  if (result.ends_with(" (deleted)")) return std::string();
  return result;
}

// Writes data to the regular file at path, opened with flags and created
// when missing. Anything else there (a FIFO nobody reads, a device) fails at
// once: opened blocking, a FIFO would hold the thread until a reader came.
bool WriteToNewFile(const char* path, int flags, std::string_view data) {
  if (path == nullptr || *path == '\0') return false;
  struct stat info {};
  const int fd = OpenRegularFile(path, flags | O_WRONLY | O_CREAT, &info);
  if (fd < 0) return false;
  if (!WriteAll(fd, data)) {
    CloseKeepErrno(fd);
    return false;
  }
  return close(fd) == 0;
}

// Appends what fd reads to *contents until the end, or until *contents
// holds limit bytes. False on a read error (errno tells it).
bool ReadToEnd(int fd, std::size_t limit, std::string* contents) {
  char buffer[kReadChunk];
  while (contents->size() < limit) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - contents->size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    contents->append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; without it a crash can bring the old
// name back after the new contents were reported written.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void DropLastPart(std::string* resolved) {
  const std::size_t slash = resolved->rfind('/');
  resolved->erase(slash == 0 ? 1 : slash);
}

void AppendPart(std::string* resolved, const std::string& part) {
  if (resolved->back() != '/') *resolved += '/';
  *resolved += part;
}

}  // namespace

bool AppendToFile(const char* path, std::string_view data) {
  return WriteToNewFile(path, O_APPEND, data);
}

bool AppendToAcceptedFile(const char* path, std::string_view data,
                          const std::function<bool(const std::string& opened_name)>& accept) {
  if (path == nullptr || *path == '\0') return false;
  struct stat info {};
  int fd = OpenRegularFile(path, O_WRONLY | O_APPEND, &info);
  // Missing: made here, where the path says, and not where a link that
  // points nowhere yet would have it made.
  if (fd < 0 && errno == ENOENT) {
    fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, &info);
  }
  if (fd < 0) return false;
  // A second link may be another file linked in where this one belongs.
  if (info.st_nlink != 1 || !accept(NameOfOpenFile(fd))) {
    close(fd);
    errno = EACCES;
    return false;
  }
  if (!WriteAll(fd, data)) {
    CloseKeepErrno(fd);
    return false;
  }
  return close(fd) == 0;
}

bool WriteWholeFile(const char* path, std::string_view data) {
  return WriteToNewFile(path, O_TRUNC, data);
}

bool OverwriteFile(const char* path, std::string_view data) {
  OverwrittenFile file;
  return file.Write(path, data) && file.Close();
}

OverwrittenFile::~OverwrittenFile() { Close(); }

bool OverwrittenFile::Close() {
  watch_.Disarm();
  const bool ok = fd_ < 0 || close(fd_) == 0;
  fd_ = -1;
  path_.clear();
  return ok;
}

bool OverwrittenFile::Write(const char* path, std::string_view data) {
  if (path == nullptr || *path == '\0') {
    Close();
    errno = EINVAL;
    return false;
  }
  const bool kept = fd_ >= 0 && path_ == path;
  // The file's size before this write: the last write's, while nobody else
  // has touched the file or its name since.
  std::uint64_t old_size = size_;
  if (!(kept && watch_.armed() && watch_.Unchanged())) {
    // Something may have changed: look. Armed again before the look, so that
    // what happens after it shows at the next write.
    if (kept && watch_.armed()) watch_.ArmForHolder(path);
    // The name itself (lstat), so that a link put in the file's place is
    // seen as what it is; a second link to the file counts as a change too.
    struct stat info {};
    const bool same = kept && lstat(path, &info) == 0 && IsLoneRegularFile(info) &&
                      static_cast<std::uint64_t>(info.st_dev) == device_ &&
                      static_cast<std::uint64_t>(info.st_ino) == inode_;
    if (!same) {
      Close();
      // Never written through anything put in the file's place: what is
      // not a lone regular file there is replaced by a fresh one.
      int fd = OpenLoneFile(path, &info);
      if (fd < 0 && IsNotALoneFile(errno)) fd = ReplaceWithFreshFile(path, &info);
      if (fd < 0) return false;
      fd_ = fd;
      path_ = path;
      device_ = static_cast<std::uint64_t>(info.st_dev);
      inode_ = static_cast<std::uint64_t>(info.st_ino);
      // Armed once the file exists, and trusted only when the path still
      // names the file opened after the arming; else every write looks.
      struct stat named {};
      if (!watch_.ArmForHolder(path) || lstat(path, &named) != 0 ||
          static_cast<std::uint64_t>(named.st_dev) != device_ ||
          static_cast<std::uint64_t>(named.st_ino) != inode_) {
        watch_.Disarm();
      }
    }
    // From the stat of the path that names the file or the fstat of the file
    // just opened.
    old_size = static_cast<std::uint64_t>(info.st_size);
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      Close();
      errno = saved;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Cut only a longer old tail: cutting to zero is what brings the flush.
  if (old_size > data.size() && ftruncate(fd_, static_cast<off_t>(data.size())) != 0) {
    const int saved = errno;
    Close();
    errno = saved;
    return false;
  }
  size_ = data.size();
  return true;
}

bool ReplaceFileAtomically(const char* path, std::string_view data) {
  if (path == nullptr || *path == '\0') return false;
  std::string target = path;
  // Replace what a symbolic link points to, not the link: a settings file
  // linked from elsewhere must stay linked.
  struct stat link_info {};
  if (lstat(path, &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    target = ResolvePath(path);
    if (target.empty()) return false;
  }
  struct stat old_info {};
  const bool had_old = stat(target.c_str(), &old_info) == 0;
  if (had_old && S_ISDIR(old_info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // A file its owner made read-only stays as it is: the rename below needs
  // only the folder's permission, and would undo the owner's choice.
  if (had_old && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;

  static std::atomic<unsigned> serial{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
    temp = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = WriteAll(fd, data);
  if (ok && had_old) {
    // The new file takes the old one's owner, where allowed, and its
    // permissions, so that rewriting a user's file as root changes nothing
    // but its contents. The owner first: changing it clears set-id bits.
    if (fchown(fd, old_info.st_uid, old_info.st_gid) != 0) {
      // Not ours to give away (a plain user); the contents still count.
    }
    ok = fchmod(fd, old_info.st_mode & 07777) == 0;
  }
  if (ok) ok = fsync(fd) == 0;
  if (ok) {
    ok = close(fd) == 0;
  } else {
    CloseKeepErrno(fd);
  }
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}

bool ReadWholeFile(const char* path, std::string* out) {
  if (path == nullptr || out == nullptr) {
    errno = EINVAL;
    return false;
  }
  // Non-blocking, so that a FIFO put where a file belongs reads as empty
  // instead of holding the thread until some writer appears.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string contents;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    contents.reserve(static_cast<std::size_t>(info.st_size));
  }
  if (!ReadToEnd(fd, SIZE_MAX, &contents)) {
    CloseKeepErrno(fd);
    return false;
  }
  close(fd);
  *out = std::move(contents);
  return true;
}

bool ReadRegularFile(const char* path, std::size_t max_bytes, std::string* out) {
  if (path == nullptr || out == nullptr) {
    errno = EINVAL;
    return false;
  }
  // Judged on the file opened, not on a stat of the name before it, so a
  // link swapped in between cannot lead the read elsewhere.
  struct stat info {};
  const int fd = OpenRegularFile(path, O_RDONLY, &info);
  if (fd < 0) return false;
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    close(fd);
    errno = EFBIG;
    return false;
  }
  std::string contents;
  contents.reserve(static_cast<std::size_t>(info.st_size));
  // One byte past the bound tells a file that grew since the fstat.
  const std::size_t limit = max_bytes == SIZE_MAX ? SIZE_MAX : max_bytes + 1;
  if (!ReadToEnd(fd, limit, &contents)) {
    CloseKeepErrno(fd);
    return false;
  }
  close(fd);
  if (contents.size() > max_bytes) {
    errno = EFBIG;
    return false;
  }
  *out = std::move(contents);
  return true;
}

int RemoveStaleTemporaries(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  std::string target = path;
  struct stat link_info {};
  if (lstat(path, &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    target = ResolvePath(path);
    if (target.empty()) return 0;
  }
  const std::string folder = FolderOf(target);
  const std::string prefix = target.substr(target.rfind('/') + 1) + ".tmp-";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    // "<pid>-<n>", both decimal, the pid above 0.
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string_view::npos ||
        rest.find('-', dash + 1) != std::string_view::npos || dash > 9) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    if (pid <= 0 || pid == getpid()) continue;
    // Another process of that id may be running now: its file is left.
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const char* path) {
  Close();
  if (path == nullptr) return false;
  fd_ = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // as in ReadWholeFile
  return fd_ >= 0;
}

long FileReader::Read(char* buffer, std::size_t len) {
  if (fd_ < 0 || buffer == nullptr) return -1;
  for (;;) {
    const ssize_t n = read(fd_, buffer, len);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

std::string FileReader::OpenedName() const { return fd_ < 0 ? std::string() : NameOfOpenFile(fd_); }

bool FileReader::IsRegularFile() const {
  struct stat info {};
  return fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

bool FileReader::IsLoneRegularFile() const {
  struct stat info {};
  return fd_ >= 0 && fstat(fd_, &info) == 0 && platform::IsLoneRegularFile(info);
}

void FileReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool ReadFileStamp(const char* path, FileStamp* stamp) {
  struct stat info {};
  if (path == nullptr || stamp == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  stamp->device = static_cast<std::uint64_t>(info.st_dev);
  stamp->inode = static_cast<std::uint64_t>(info.st_ino);
  stamp->size = static_cast<std::int64_t>(info.st_size);
  stamp->mtime_sec = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp->mtime_nsec = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  stamp->ctime_sec = static_cast<std::int64_t>(info.st_ctim.tv_sec);
  stamp->ctime_nsec = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
  return true;
}

bool FileStampSettled(const FileStamp& stamp) {
  // The file system stamps files from the wall clock, so that is the clock
  // to compare with.
  struct timespec now {};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const std::int64_t now_sec = static_cast<std::int64_t>(now.tv_sec);
  // Whole seconds decide first, so that no far-off mtime can overflow.
  if (stamp.mtime_sec < now_sec - kFileStampSettleSeconds) return true;
  if (stamp.mtime_sec > now_sec - kFileStampSettleSeconds) return false;
  return stamp.mtime_nsec <= static_cast<std::int64_t>(now.tv_nsec);
}

PathKind StatPath(const char* path) {
  struct stat info {};
  if (path == nullptr || stat(path, &info) != 0) return PathKind::kNone;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  if (S_ISDIR(info.st_mode)) return PathKind::kFolder;
  return PathKind::kOther;
}

bool FileOrFolderExists(const char* path) {
  const PathKind kind = StatPath(path);
  return kind == PathKind::kFile || kind == PathKind::kFolder;
}

std::string ResolvePath(const char* path) {
  if (path == nullptr || *path == '\0') return std::string();
  std::string start;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return std::string();
    start = cwd;
    start += '/';
  }
  start += path;

  // Parts still to walk, the next one at the back.
  std::vector<std::string> pending = SplitPath(start);
  std::reverse(pending.begin(), pending.end());
  std::string resolved = "/";
  bool missing = false;  // a part did not exist: the rest is taken as written
  int hops = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      // Under a missing part ".." has no folder to climb out of; resolving it
      // by text alone could name a place the kernel would never reach (or
      // would, once the missing part appears as a link). Refuse it.
      if (missing) return std::string();
      DropLastPart(&resolved);
      continue;
    }
    std::string candidate = resolved;
    AppendPart(&candidate, part);
    if (missing) {
      resolved = std::move(candidate);
      continue;
    }
    struct stat info {};
    if (lstat(candidate.c_str(), &info) != 0) {
      if (errno != ENOENT) return std::string();
      missing = true;
      resolved = std::move(candidate);
      continue;
    }
    if (S_ISLNK(info.st_mode)) {
      if (++hops > kMaxSymlinkHops) return std::string();
      char target[PATH_MAX];
      const ssize_t n = readlink(candidate.c_str(), target, sizeof target);
      if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::string();
      const std::string_view link(target, static_cast<std::size_t>(n));
      std::vector<std::string> parts = SplitPath(link);
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(std::move(*it));
      if (link.front() == '/') resolved.assign(1, '/');  // (not = "/": gcc 12 -O3 warns falsely)
      continue;
    }
    if (!S_ISDIR(info.st_mode) && !pending.empty()) {
      // A file in the middle of a path: nothing lies below it.
      return std::string();
    }
    resolved = std::move(candidate);
  }
  return resolved;
}

}  // namespace platform
