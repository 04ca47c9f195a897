#include "host/library/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include "host/library/library_scan.h"

namespace host {
namespace {

// Writes end with a close; a touch or a copy that keeps the time changes the
// attributes; renames come as a pair. The kernel drops the watch of a
// folder that is deleted (IN_IGNORED follows).
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

}  // namespace

FolderWatch::FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FolderWatch::Watch(const std::string& folder) {
  if (fd_ < 0) return false;
  if (Watching(folder)) return true;
  const int wd = inotify_add_watch(fd_, folder.c_str(), kEvents);
  if (wd < 0) return false;
  // The same folder reached by another name (a bind mount) gives the same
  // watch: the newer name is kept.
  const auto old = by_wd_.find(wd);
  if (old != by_wd_.end()) by_path_.erase(old->second);
  by_wd_[wd] = folder;
  by_path_[folder] = wd;
  return true;
}

void FolderWatch::ForgetUnder(const std::string& folder) {
  const auto forget = [this](std::map<std::string, int>::iterator it) {
    inotify_rm_watch(fd_, it->second);
    by_wd_.erase(it->second);
    return by_path_.erase(it);
  };
  if (const auto self = by_path_.find(folder); self != by_path_.end()) forget(self);
  const std::string prefix = folder + '/';
  for (auto it = by_path_.lower_bound(prefix);
       it != by_path_.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
    it = forget(it);
  }
}

void FolderWatch::Read(std::vector<Change>* changes) {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) return;  // EAGAIN: nothing more waits
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      using Kind = Change::Kind;
      if (event->mask & IN_Q_OVERFLOW) {
        changes->push_back({Kind::kOverflow, {}});
        continue;
      }
      const auto watched = by_wd_.find(event->wd);
      if (watched == by_wd_.end()) continue;
      const std::string folder = watched->second;
      if (event->mask & IN_IGNORED) {
        by_path_.erase(folder);
        by_wd_.erase(watched);
        continue;
      }
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        changes->push_back({Kind::kFolderGone, folder});
        continue;
      }
      const std::string name = event->len > 0 ? std::string(event->name) : std::string();
      if (name.empty()) continue;
      const std::string path = folder + '/' + name;
      if (event->mask & IN_ISDIR) {
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
          changes->push_back({Kind::kFolderAdded, path});
        } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
          changes->push_back({Kind::kFolderGone, path});
        }
        continue;
      }
      if (HasAudioExtension(name)) changes->push_back({Kind::kFilesChanged, folder});
    }
  }
}

}  // namespace host
