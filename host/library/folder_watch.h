// Watches library folders for changes with inotify: one watch per folder,
// which the scanner adds as it walks (so new subfolders are watched as soon
// as they are scanned), and the changes read without blocking.
//
// Thread: one thread, the scanner's.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class FolderWatch {
 public:
  struct Change {
    enum class Kind {
      kFilesChanged,  // an audio file in the folder came, went or was written
      kFolderAdded,   // a subfolder made or moved in: path is the subfolder
      kFolderGone,    // a folder deleted or moved away: path is that folder
      kOverflow,      // the kernel dropped events: everything must be looked at
    };
    Kind kind;
    std::string path;
  };

  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // False when inotify is not there; nothing is then watched.
  bool ok() const { return fd_ >= 0; }
  // Readable when changes wait; for poll.
  int fd() const { return fd_; }

  // Watches folder (itself, not its subfolders). False when it cannot be
  // watched; errno ENOSPC says the system's limit of watches is reached.
  bool Watch(const std::string& folder);
  bool Watching(const std::string& folder) const { return by_path_.count(folder) != 0; }
  // Ends the watches of folder and every folder below it.
  void ForgetUnder(const std::string& folder);

  // Appends the changes that wait, without blocking.
  void Read(std::vector<Change>* changes);

 private:
  int fd_ = -1;
  std::unordered_map<int, std::string> by_wd_;
  std::map<std::string, int> by_path_;  // ordered, so a folder's subtree is a range
};

}  // namespace host
