// Writes to the library's database: the rows of the files found, in
// transactions of many rows, and the list of library folders. Only the
// scanner writes, on its own connection.
//
// Every operation returns false after a failed write (the disk full, the
// file corrupt or gone read-only); error() then says why, and the index
// should not be used further.
//
// Thread: the scanner's.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/library/sqlite_db.h"
#include "host/library/tag_reader.h"

namespace host {

// The folder path is in: "/music/a" for "/music/a/b", "/" for "/music",
// empty for a name without '/'.
std::string ParentFolder(const std::string& path);

// What tells a file's row is still the file on disk.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

class LibraryIndex {
 public:
  // Rows written in one transaction before it is committed, so the first
  // scan writes quickly and readers see its progress in steps. Each commit
  // leaves the full-text index one more segment for a search to read until
  // they are merged: fewer, larger ones keep searches quick during a scan.
  static constexpr int kRowsPerTransaction = 2000;

  // REQUIRES: db was opened by OpenLibraryForWriting. ok() false when the
  // statements cannot be prepared.
  explicit LibraryIndex(SqliteDb* db);
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // The files the index holds directly in dir: name -> stamp.
  bool FilesIn(const std::string& dir, std::unordered_map<std::string, FileStamp>* files);
  // The folders below dir (not dir itself) that the index holds files of.
  bool FoldersUnder(const std::string& dir, std::vector<std::string>* dirs);

  // Adds or replaces the row of path (its id kept when it had one). A file
  // is unreadable when the reader could tell no length: no audio in it.
  bool Put(const std::string& dir, const std::string& name, const FileStamp& stamp,
           const TrackInfo& info);
  bool Remove(const std::string& path);
  // Removes the rows of the files directly in dir.
  bool RemoveFilesIn(const std::string& dir);
  // Removes every row below dir.
  bool RemoveUnder(const std::string& dir);

  // The folders listed as holding music (dirs): one put, one taken away,
  // or dir and every one below it taken away; and whether the index holds
  // any file at or below dir.
  bool ListFolder(const std::string& dir);
  bool UnlistFolder(const std::string& dir);
  bool UnlistFoldersUnder(const std::string& dir);
  bool HoldsFilesUnder(const std::string& dir, bool* holds);

  bool Folders(std::vector<std::string>* folders);
  bool AddFolder(const std::string& folder);
  bool RemoveFolder(const std::string& folder);

  // Commits what is written so far (the writes open a transaction by
  // themselves, and commit every kRowsPerTransaction rows).
  bool Flush();

 private:
  bool Write();  // before each write: a transaction open, committed when full
  bool Failed();
  bool Done(SqliteStatement& statement);

  SqliteDb* db_;
  bool ok_ = false;
  bool in_transaction_ = false;
  int rows_ = 0;
  std::string error_;
  SqliteStatement files_in_, folders_under_, put_, remove_, remove_files_in_, remove_under_,
      folders_, add_folder_, remove_folder_, list_folder_, unlist_folder_, unlist_under_,
      holds_files_;
};

}  // namespace host
