/*
 * Keeps the tracks, dirs and folders tables through statements prepared once on a connection it
 * does not own. Writing methods first call Write, which opens or renews a shared transaction, then
 * bind their statement and run it through Done. Reading methods step theirs directly and, being on
 * the same connection, also see rows not yet committed. The last writes stay pending until Flush,
 * so a caller ends its work with it.
 */
#include "host/library/library_index.h"

namespace host {

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // The slash of "/music" is at 0, where substr(0, 0) would give the empty string that stands for
  // no slash at all.
  return slash == 0 ? "/" : path.substr(0, slash);
}

LibraryIndex::LibraryIndex(SqliteDb* db) : db_(db) {
  struct Wanted {
    SqliteStatement* statement;
    const char* sql;
  };
  // Each ?n pairs with a Bind(n, ...) in the method that runs the statement. The upsert changes
  // the row in place, where INSERT OR REPLACE would delete it first; dir and name stay out of the
  // update because they follow from path.
  const Wanted wanted[] = {
      {&files_in_, "SELECT name, size, mtime_ns FROM tracks WHERE dir = ?1"},
      {&folders_under_, "SELECT DISTINCT dir FROM tracks WHERE dir > ?1 AND dir < ?2"},
      {&put_,
       "INSERT INTO tracks(path, dir, name, size, mtime_ns, unreadable, artist, album_artist, "
       "browse_artist, album, title, genre, track, disc, year, length_ms) "
       "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
       "ON CONFLICT(path) DO UPDATE SET size = ?4, mtime_ns = ?5, unreadable = ?6, "
       "artist = ?7, album_artist = ?8, browse_artist = ?9, album = ?10, title = ?11, "
       "genre = ?12, track = ?13, disc = ?14, year = ?15, length_ms = ?16"},
      {&remove_, "DELETE FROM tracks WHERE path = ?1"},
      {&remove_files_in_, "DELETE FROM tracks WHERE dir = ?1"},
      {&remove_under_, "DELETE FROM tracks WHERE path > ?1 AND path < ?2"},
      {&folders_, "SELECT path FROM folders ORDER BY path"},
      {&add_folder_, "INSERT OR IGNORE INTO folders(path) VALUES(?1)"},
      {&remove_folder_, "DELETE FROM folders WHERE path = ?1"},
      {&list_folder_, "INSERT OR IGNORE INTO dirs(path, parent) VALUES(?1, ?2)"},
      {&unlist_folder_, "DELETE FROM dirs WHERE path = ?1"},
      {&unlist_under_, "DELETE FROM dirs WHERE path = ?1 OR (path > ?2 AND path < ?3)"},
      {&holds_files_, "SELECT 1 FROM tracks WHERE path > ?1 AND path < ?2 LIMIT 1"},
  };
  for (const Wanted& w : wanted) {
    *w.statement = db_->Prepare(w.sql, &error_);
    if (!w.statement->ok()) return;
  }
  ok_ = true;
}

bool LibraryIndex::Failed() {
  error_ = db_->ErrorText();
  return false;
}

// None of these writes returns rows, so any result but SQLITE_DONE is a failure. The reset lets
// the statement be bound again, which SQLite refuses between a step and a reset.
bool LibraryIndex::Done(SqliteStatement& statement) {
  const int result = statement.Step();
  statement.Reset();
  return result == SQLITE_DONE || Failed();
}

// rows_ counts calls, not rows changed: a RemoveUnder adds one whatever it deletes. With a limit
// of 2000, the 2001st call commits the first 2000, begins anew and leaves rows_ at 1.
bool LibraryIndex::Write() {
  if (in_transaction_ && rows_ >= kRowsPerTransaction && !Flush()) return false;
  if (!in_transaction_) {
    if (!db_->Exec("BEGIN IMMEDIATE", &error_)) return false;
    in_transaction_ = true;
    rows_ = 0;
  }
  ++rows_;
  return true;
}

bool LibraryIndex::Flush() {
  if (!in_transaction_) return true;
  in_transaction_ = false;
  if (db_->Exec("COMMIT", &error_)) return true;
  // A failed COMMIT can leave the transaction open, and a later BEGIN would then fail. The
  // rollback's own text is dropped so that error_ keeps the commit's reason.
  std::string ignored;
  db_->Exec("ROLLBACK", &ignored);
  return false;
}

bool LibraryIndex::FilesIn(const std::string& dir,
                           std::unordered_map<std::string, FileStamp>* files) {
  files_in_.Bind(1, dir);
  int result;
  while ((result = files_in_.Step()) == SQLITE_ROW) {
    (*files)[files_in_.Text(0)] = FileStamp{files_in_.Int(1), files_in_.Int(2)};
  }
  files_in_.Reset();
  return result == SQLITE_DONE || Failed();
}

bool LibraryIndex::FoldersUnder(const std::string& dir, std::vector<std::string>* dirs) {
  // In byte order the paths below dir lie between these bounds: for "/music", "/music/a" is
  // inside, while "/music 2" sorts before "/music/" and "/musical" after "/music0".
  folders_under_.Bind(1, dir + '/');
  folders_under_.Bind(2, dir + '0');  // '0' follows '/'
  int result;
  while ((result = folders_under_.Step()) == SQLITE_ROW) dirs->push_back(folders_under_.Text(0));
  folders_under_.Reset();
  return result == SQLITE_DONE || Failed();
}

bool LibraryIndex::Put(const std::string& dir, const std::string& name, const FileStamp& stamp,
                       const TrackInfo& info) {
  if (!Write()) return false;
  // Chosen at write time, so the artist queries need compare only this one column.
  const std::string& browse_artist = info.album_artist.empty() ? info.artist : info.album_artist;
  put_.Bind(1, dir + '/' + name);
  put_.Bind(2, dir);
  put_.Bind(3, name);
  put_.Bind(4, stamp.size);
  put_.Bind(5, stamp.mtime_ns);
  put_.Bind(6, std::int64_t{info.length_ms < 0 ? 1 : 0});
  put_.Bind(7, info.artist);
  put_.Bind(8, info.album_artist);
  put_.Bind(9, browse_artist);
  put_.Bind(10, info.album);
  put_.Bind(11, info.title);
  put_.Bind(12, info.genre);
  put_.Bind(13, std::int64_t{info.track});
  put_.Bind(14, std::int64_t{info.disc});
  put_.Bind(15, std::int64_t{info.year});
  put_.Bind(16, std::int64_t{info.length_ms});
  return Done(put_);
}

bool LibraryIndex::Remove(const std::string& path) {
  if (!Write()) return false;
  remove_.Bind(1, path);
  return Done(remove_);
}

bool LibraryIndex::RemoveFilesIn(const std::string& dir) {
  if (!Write()) return false;
  remove_files_in_.Bind(1, dir);
  return Done(remove_files_in_);
}

bool LibraryIndex::RemoveUnder(const std::string& dir) {
  if (!Write()) return false;
  remove_under_.Bind(1, dir + '/');
  remove_under_.Bind(2, dir + '0');
  return Done(remove_under_);
}

bool LibraryIndex::ListFolder(const std::string& dir) {
  if (!Write()) return false;
  list_folder_.Bind(1, dir);
  list_folder_.Bind(2, ParentFolder(dir));
  return Done(list_folder_);
}

bool LibraryIndex::UnlistFolder(const std::string& dir) {
  if (!Write()) return false;
  unlist_folder_.Bind(1, dir);
  return Done(unlist_folder_);
}

// The range starts past dir itself, so a separate equality takes dir's own row.
bool LibraryIndex::UnlistFoldersUnder(const std::string& dir) {
  if (!Write()) return false;
  unlist_under_.Bind(1, dir);
  unlist_under_.Bind(2, dir + '/');
  unlist_under_.Bind(3, dir + '0');
  return Done(unlist_under_);
}

// A failed step also sets *holds to false, so only the return value tells "no files" from "no
// answer".
bool LibraryIndex::HoldsFilesUnder(const std::string& dir, bool* holds) {
  holds_files_.Bind(1, dir + '/');
  holds_files_.Bind(2, dir + '0');
  const int result = holds_files_.Step();
  holds_files_.Reset();
  *holds = result == SQLITE_ROW;
  return result == SQLITE_ROW || result == SQLITE_DONE || Failed();
}

bool LibraryIndex::Folders(std::vector<std::string>* folders) {
  int result;
  while ((result = folders_.Step()) == SQLITE_ROW) folders->push_back(folders_.Text(0));
  folders_.Reset();
  return result == SQLITE_DONE || Failed();
}

bool LibraryIndex::AddFolder(const std::string& folder) {
  if (!Write()) return false;
  add_folder_.Bind(1, folder);
  return Done(add_folder_);
}

bool LibraryIndex::RemoveFolder(const std::string& folder) {
  if (!Write()) return false;
  remove_folder_.Bind(1, folder);
  // Stops at the first step that fails, leaving its reason in error_.
  return Done(remove_folder_) && RemoveUnder(folder) && UnlistFoldersUnder(folder);
}

}  // namespace host
