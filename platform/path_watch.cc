#include "platform/path_watch.h"

#include <errno.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// File systems whose every change the kernel reports to a watch, because
// every change goes through this kernel. Network file systems (changes made
// by another machine) and user-space ones report only some, so a path there
// is stat'ed as before.
bool ReportsEveryChange(const char* path) {
  struct statfs info {};
  if (statfs(path, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0xF2F52010UL:  // f2fs
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
    case 0x794C7630UL:  // overlay
    case 0x2FC12FC1UL:  // zfs
    case 0x3153464AUL:  // jfs
    case 0x52654973UL:  // reiserfs
    case 0x4D44UL:      // FAT
    case 0x2011BAB0UL:  // exFAT
      return true;
    default: return false;
  }
}

// What changes the file itself; the name's own changes come from the folder.
// IN_ATTRIB also reports a change of the file's link count: the file
// replaced by a rename, or deleted while it is held open.
constexpr std::uint32_t kNotWrites = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t kFile = IN_MODIFY | IN_CLOSE_WRITE | kNotWrites;
// A holder that keeps the file open never closes it between its writes, so
// a close after writing is someone else's.
constexpr std::uint32_t kFileForHolder = IN_CLOSE_WRITE | kNotWrites;
constexpr std::uint32_t kFolder = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// One event with the longest name a folder entry can have.
constexpr std::size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

PathWatch::~PathWatch() { Disarm(); }

void PathWatch::Disarm() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  file_watch_ = -1;
  folder_watch_ = -1;
  name_.clear();
  changed_ = true;
}

bool PathWatch::Arm(const char* path) { return ArmWith(path, kFile); }

bool PathWatch::ArmForHolder(const char* path) { return ArmWith(path, kFileForHolder); }

bool PathWatch::ArmWith(const char* path, std::uint32_t file_events) {
  Disarm();
  if (path == nullptr || *path == '\0') return false;
  const std::string_view text(path);
  if (text.back() == '/') return false;
  struct stat info {};
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || !ReportsEveryChange(path)) return false;

  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  const std::string folder = FolderOf(text);
  // The folder first: a file put at the name between the two calls is then
  // seen as a change rather than taken for the one watched.
  folder_watch_ = inotify_add_watch(fd_, folder.c_str(), kFolder);
  file_watch_ = inotify_add_watch(fd_, path, file_events);
  if (folder_watch_ < 0 || file_watch_ < 0 || file_watch_ == folder_watch_) {
    Disarm();
    return false;
  }
  const std::size_t slash = text.rfind('/');
  name_.assign(slash == std::string_view::npos ? text : text.substr(slash + 1));
  changed_ = false;
  return true;
}

bool PathWatch::Unchanged() {
  if (fd_ < 0 || changed_) return false;
  if (!ReadQueue()) changed_ = true;
  return !changed_;
}

bool PathWatch::ReadQueue() {
  // Room for many events at once; aligned as the kernel writes them.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN;  // nothing more queued
    }
    if (n == 0) return false;
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      at += sizeof(inotify_event) + event.len;
      // A lost event (the queue overflowed) may have been a change.
      if (event.mask & IN_Q_OVERFLOW) return false;
      if (event.wd == file_watch_) return false;
      if (event.wd != folder_watch_) continue;
      // The folder itself moved, deleted or gone from its file system.
      if (event.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) return false;
      // Of the folder's entries, only the name watched.
      if (event.len > 0 && name_ == std::string_view(name, strnlen(name, event.len))) return false;
    }
    // A read that left room for another event emptied the queue; what comes
    // after it shows at the next look.
    if (static_cast<std::size_t>(n) + kLargestEvent <= sizeof buffer) return true;
  }
}

}  // namespace platform
