// Brings the index in step with the library folders on disk: a full scan of
// every folder (only files whose size or modification time changed are read
// again, and rows of files gone leave), and the changes the folder watch
// reports, taken in folder by folder. Tags are read on a few threads of
// their own; the scanner writes what they read.
//
// A file the reader finds no audio in is kept as unreadable with its stamp,
// and read again only when its size or time changes.
//
// Thread: the library's writer thread; progress is read from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/library/folder_watch.h"
#include "host/library/library_index.h"
#include "host/library/sqlite_db.h"
#include "host/library/tag_read_ahead.h"

namespace host {

struct ScanProgress {
  std::atomic<std::int64_t> seen{0};
  std::atomic<std::int64_t> indexed{0};
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> scans{0};
  std::atomic<std::int64_t> updates{0};
};

class LibraryScanner {
 public:
  static constexpr std::size_t kTagReaders = 4;
  // Files handed to the readers and not yet written, at most: the walk
  // waits past it, so memory stays bounded however large a folder is.
  static constexpr std::size_t kMaxPendingReads = 2048;

  using Note = std::function<void(const std::string& text)>;

  // REQUIRES: db opened by OpenLibraryForWriting; progress, stopping and db
  // outlive the scanner. reader reads one file's tags (ReadTrackInfo; tests
  // count the reads). note says what is worth saying once (the system's
  // limit of watches reached).
  LibraryScanner(SqliteDb* db, ScanProgress* progress, const std::atomic<bool>* stopping,
                 TagReadAhead::Reader reader, Note note);
  ~LibraryScanner();

  // False after a failed write; error() says why. Every operation below
  // returns false so, and the scanner is not used further.
  bool ok() const { return index_.ok(); }
  const std::string& error() const { return index_.error(); }

  // The library folders as the file keeps them, with added put among them.
  bool Roots(const std::vector<std::string>& added, std::vector<std::string>* roots);
  bool AddRoot(const std::string& folder);
  bool RemoveRoot(const std::string& folder);

  // Scans every folder of roots, watching each folder it walks.
  bool ScanAll(const std::vector<std::string>& roots);
  // Scans folder, in the library folder root, and everything below it;
  // rows of files no longer there go.
  bool ScanTree(const std::string& folder, const std::string& root);

  // The watch's descriptor (readable when changes wait), or -1.
  int watch_fd() const { return watch_.fd(); }
  // Reads the changes waiting into *changes, without blocking.
  void ReadChanges(std::vector<FolderWatch::Change>* changes) { watch_.Read(changes); }
  // Takes in changes the watch reported.
  bool Apply(const std::vector<FolderWatch::Change>& changes,
             const std::vector<std::string>& roots);

 private:
  struct Pending {
    std::string dir, name;
    FileStamp stamp;
  };

  // The folders a walk listed, each with whether it holds audio files itself.
  using Walked = std::unordered_map<std::string, bool>;

  // Compares the files of dir with the index and has the changed ones read;
  // walks the subfolders too when recursive, else only those not watched
  // yet (new ones). Each folder listed goes in *walked.
  bool Walk(const std::string& dir, bool recursive, Walked* walked);
  // Lists dir and each folder above it up to root as holding music, or not,
  // as the index now says.
  bool ListUpTo(const std::string& dir, const std::string& root);
  void Read(const std::string& dir, const std::string& name, const FileStamp& stamp);
  // Writes what the readers have read; waits for all of it when all is
  // true, else only while more than kMaxPendingReads wait.
  bool TakeReads(bool all);
  void WatchFolder(const std::string& dir);

  LibraryIndex index_;
  ScanProgress* progress_;
  const std::atomic<bool>* stopping_;
  Note note_;
  FolderWatch watch_;
  bool watch_limit_noted_ = false;

  std::mutex read_mutex_;
  std::condition_variable read_done_;
  bool reads_ready_ = false;
  std::unordered_map<std::string, Pending> pending_;
  TagReadAhead reads_;  // last: its workers stop before what they notify goes
};

}  // namespace host
