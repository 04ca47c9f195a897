/*
 * Keeps the index in step with the disk by comparing each file's size and time stamp with its row.
 * Walk finds the differences in a folder and queues changed files through Read; TakeReads collects
 * the finished tags and writes them, so index_ is touched only by the scanner's own methods.
 * ScanTree and Apply build on these two, drop what is gone and settle which folders count as
 * holding music. That last step may ask the index, so queued reads are written before it. False
 * means an index operation failed; a stop request ends the work early and is not a failure.
 */
#include "host/library/library_scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <unordered_set>
#include <utility>

#include "host/library/library_scan.h"
#include "host/library/tag_reader.h"

namespace host {
namespace {

// The character after the prefix must be a slash, or a sibling would pass: with folder "/music",
// the path "/music2/a" shares the first 6 characters but has '2' at index 6, so it is outside.
bool IsAtOrBelow(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

}  // namespace

LibraryScanner::LibraryScanner(SqliteDb* db, ScanProgress* progress,
                               const std::atomic<bool>* stopping, TagReadAhead::Reader reader,
                               Note note)
    : index_(db),
      progress_(progress),
      stopping_(stopping),
      note_(std::move(note)),
      reads_(
          std::move(reader),
          [this] {
            // The flag changes under the mutex that TakeReads holds while testing it, so a read
            // finishing just before the wait begins is not missed.
            std::lock_guard<std::mutex> lock(read_mutex_);
            reads_ready_ = true;
            read_done_.notify_one();
          },
          kTagReaders, /*demand_workers=*/0) {}

LibraryScanner::~LibraryScanner() = default;

bool LibraryScanner::Roots(const std::vector<std::string>& added, std::vector<std::string>* roots) {
  for (const std::string& folder : added) {
    if (!index_.AddFolder(folder)) return false;
  }
  return index_.Flush() && index_.Folders(roots);
}

bool LibraryScanner::AddRoot(const std::string& folder) {
  return index_.AddFolder(folder) && index_.Flush() && ScanTree(folder, folder);
}

bool LibraryScanner::RemoveRoot(const std::string& folder) {
  watch_.ForgetUnder(folder);
  return index_.RemoveFolder(folder) && index_.Flush();
}

void LibraryScanner::WatchFolder(const std::string& dir) {
  // Relies on Watch leaving errno as its failed call set it; ENOSPC is inotify's answer when the
  // user's watches are used up. Other failures pass without a note, and the walk goes on either
  // way.
  if (watch_.Watch(dir) || errno != ENOSPC || watch_limit_noted_) return;
  watch_limit_noted_ = true;
  note_(
      "the system's limit of watched folders is reached (fs.inotify.max_user_watches); "
      "changes in the folders past it are seen at the next start");
}

bool LibraryScanner::ScanAll(const std::vector<std::string>& roots) {
  progress_->seen = 0;
  progress_->indexed = 0;
  for (const std::string& root : roots) {
    if (stopping_->load()) return true;
    if (!ScanTree(root, root)) return false;
  }
  // A stopped pass also returns true, so scans is what tells a finished pass from one cut short.
  if (!stopping_->load()) ++progress_->scans;
  return true;
}

bool LibraryScanner::ScanTree(const std::string& folder, const std::string& root) {
  Walked walked;
  if (!Walk(folder, /*recursive=*/true, &walked) || !TakeReads(/*all=*/true)) return false;
  // After a stop, walked covers only part of the tree. Sweeping with it would delete the rows of
  // folders the walk had not reached, so what was written is flushed and the rest is left alone.
  if (stopping_->load()) return index_.Flush();
  if (walked.count(folder) == 0) {
    // Gone, or unreadable now: so are its files.
    if (!index_.RemoveUnder(folder) || !index_.UnlistFoldersUnder(folder)) return false;
  } else {
    // Folders the index holds files of that the walk did not list are gone
    // (or unreadable now): so are their files.
    std::vector<std::string> indexed;
    if (!index_.FoldersUnder(folder, &indexed)) return false;
    for (const std::string& dir : indexed) {
      if (walked.count(dir) == 0 && !index_.RemoveFilesIn(dir)) return false;
    }
    // Listed: every folder walked that holds audio files, and those above it.
    std::unordered_set<std::string> listed;
    for (const auto& [dir, holds_files] : walked) {
      if (!holds_files) continue;
      // Climbs until it meets a folder already listed, whose parents are then listed too. With
      // folder "/m", "/m/a/x" adds itself, "/m/a" and "/m"; "/m/a/y" then adds itself and stops at
      // "/m/a".
      for (std::string at = dir; listed.insert(at).second && at != folder; at = ParentFolder(at)) {
      }
    }
    // Everything is unlisted before the new set goes in, so a folder that lost its last audio file
    // does not stay listed.
    if (!index_.UnlistFoldersUnder(folder)) return false;
    for (const std::string& dir : listed) {
      if (!index_.ListFolder(dir)) return false;
    }
  }
  // The folders between this one and the root were not walked, yet they may have gained or lost
  // their only music here.
  if (folder != root && !ListUpTo(ParentFolder(folder), root)) return false;
  return index_.Flush();
}

bool LibraryScanner::ListUpTo(const std::string& dir, const std::string& root) {
  for (std::string at = dir; IsAtOrBelow(at, root); at = ParentFolder(at)) {
    // Asks about the whole subtree, so a folder without audio files of its own stays listed while
    // one below it has some.
    bool holds = false;
    if (!index_.HoldsFilesUnder(at, &holds)) return false;
    if (!(holds ? index_.ListFolder(at) : index_.UnlistFolder(at))) return false;
    if (at == root) break;
  }
  return true;
}

bool LibraryScanner::Walk(const std::string& dir, bool recursive, Walked* walked) {
  if (stopping_->load()) return true;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return true;  // gone or unreadable: left to the caller's sweep
  // Watched before its entries are read: a file that appears during the listing is then either
  // listed or reported as a change.
  WatchFolder(dir);
  std::vector<std::string> subfolders;
  std::vector<std::pair<std::string, FileStamp>> files;
  const int dir_fd = dirfd(listing);
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool is_dir = entry->d_type == DT_DIR;
    if (!is_dir && !HasAudioExtension(name)) continue;
    struct stat st;
    // A link to a folder is not followed (as adding a folder does not); a
    // link to a file is that file.
    if (entry->d_type == DT_UNKNOWN) {
      if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        subfolders.push_back(dir + '/' + name);
        continue;
      }
      if (!HasAudioExtension(name)) continue;
    }
    if (is_dir) {
      subfolders.push_back(dir + '/' + name);
      continue;
    }
    // Flags of 0 follow links, so a linked file carries its target's stamp, while a dangling link
    // or one to a folder is dropped here.
    if (fstatat(dir_fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    files.emplace_back(name, FileStamp{static_cast<std::int64_t>(st.st_size),
                                       static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                                           st.st_mtim.tv_nsec});
  }
  closedir(listing);
  (*walked)[dir] = !files.empty();

  std::unordered_map<std::string, FileStamp> known;
  // Rows are struck from known as their files turn up, even when the stamp differs, so what
  // remains after the loop is the rows whose files are gone.
  if (!index_.FilesIn(dir, &known)) return false;
  for (const auto& [name, stamp] : files) {
    ++progress_->seen;
    const auto row = known.find(name);
    if (row != known.end()) {
      const bool same = row->second == stamp;
      known.erase(row);
      if (same) {
        // An unchanged file counts as indexed at once; a changed one counts when TakeReads writes
        // it, so indexed trails seen while reads are outstanding.
        ++progress_->indexed;
        continue;
      }
    }
    Read(dir, name, stamp);
  }
  for (const auto& [name, stamp] : known) {
    if (!index_.Remove(dir + '/' + name)) return false;
  }
  // With 3000 reads pending, this waits until 2048 or fewer remain before going deeper.
  if (!TakeReads(/*all=*/false)) return false;
  std::sort(subfolders.begin(), subfolders.end());
  for (const std::string& sub : subfolders) {
    // A watched subfolder reports its own changes, so a walk that is not recursive skips it. An
    // unwatched one is walked with everything below it, since its contents may never have been
    // seen.
    if ((recursive || !watch_.Watching(sub)) && !Walk(sub, /*recursive=*/true, walked))
      return false;
  }
  return true;
}

void LibraryScanner::Read(const std::string& dir, const std::string& name, const FileStamp& stamp) {
  std::string path = dir + '/' + name;
  // A file already waiting for its read keeps the stamp it had then: should
  // it change again meanwhile, the next look sees a stamp that differs.
  if (!pending_.emplace(path, Pending{dir, name, stamp}).second) return;
  reads_.Add({std::move(path)});
}

bool LibraryScanner::TakeReads(bool all) {
  for (;;) {
    for (TagReadAhead::Read& read : reads_.TakeRead()) {
      const auto pending = pending_.find(read.first);
      if (pending == pending_.end()) continue;
      if (!index_.Put(pending->second.dir, pending->second.name, pending->second.stamp,
                      read.second)) {
        return false;
      }
      ++progress_->indexed;
      pending_.erase(pending);
    }
    // Finished reads are written before the stop is honoured; those still pending are abandoned
    // and stay in pending_.
    if (stopping_->load()) return true;
    const bool wait = all ? !pending_.empty() : pending_.size() > kMaxPendingReads;
    if (!wait) return true;
    std::unique_lock<std::mutex> lock(read_mutex_);
    // The readers notify once until the next TakeRead; the time limit is
    // only a safety net.
    read_done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return reads_ready_; });
    // Cleared before the loop takes reads again: one that finishes in between sets it anew, and
    // the next wait returns at once.
    reads_ready_ = false;
  }
}

bool LibraryScanner::Apply(const std::vector<FolderWatch::Change>& changes,
                           const std::vector<std::string>& roots) {
  using Kind = FolderWatch::Change::Kind;
  // Sets merge repeated reports, and their order puts a parent before the folders below it.
  std::set<std::string> gone, added, changed;
  for (const FolderWatch::Change& change : changes) {
    switch (change.kind) {
      // Changes were lost, so the batch cannot be trusted to be complete; a full scan replaces it,
      // including what was already sorted into the sets.
      case Kind::kOverflow: return ScanAll(roots);
      case Kind::kFolderGone:
        gone.insert(change.path);
        // Order within the batch matters: added then gone leaves only the removal, while gone then
        // added leaves both, so the old rows are dropped first and the folder is scanned afresh.
        added.erase(change.path);
        break;
      case Kind::kFolderAdded: added.insert(change.path); break;
      case Kind::kFilesChanged: changed.insert(change.path); break;
    }
  }
  // The library folder a path is in: the innermost that holds it.
  const auto root_of = [&](const std::string& path) {
    const std::string* found = nullptr;
    for (const std::string& root : roots) {
      // With roots "/m" and "/m/live", the path "/m/live/a" belongs to "/m/live", the longer
      // match. A path outside them all gives null.
      if (IsAtOrBelow(path, root) && (found == nullptr || root.size() > found->size()))
        found = &root;
    }
    return found;
  };
  for (const std::string& folder : gone) {
    watch_.ForgetUnder(folder);
    if (!index_.RemoveUnder(folder) || !index_.UnlistFoldersUnder(folder)) return false;
    const std::string* root = root_of(folder);
    if (root != nullptr && folder != *root && !ListUpTo(ParentFolder(folder), *root)) return false;
  }
  for (const std::string& folder : added) {
    const std::string* root = root_of(folder);
    if (root != nullptr && !ScanTree(folder, *root)) return false;
  }
  Walked walked;
  for (const std::string& folder : changed) {
    // A folder may already be in walked, taken in as a new subfolder of a parent earlier in the
    // set.
    if (walked.count(folder) == 0 && !Walk(folder, /*recursive=*/false, &walked)) return false;
  }
  // ListUpTo judges by the rows in the index, so a folder whose first audio file is still being
  // read would otherwise be taken for empty.
  if (!TakeReads(/*all=*/true)) return false;
  for (const auto& [folder, holds_files] : walked) {
    const std::string* root = root_of(folder);
    if (root != nullptr && !ListUpTo(folder, *root)) return false;
  }
  if (!TakeReads(/*all=*/true) || !index_.Flush()) return false;
  ++progress_->updates;
  return true;
}

}  // namespace host
