#include "host/library/library_schema.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS folders(path TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS tracks(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  path TEXT NOT NULL UNIQUE,
  dir TEXT NOT NULL,
  name TEXT NOT NULL,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  unreadable INTEGER NOT NULL,
  artist TEXT NOT NULL,
  album_artist TEXT NOT NULL,
  browse_artist TEXT NOT NULL,
  album TEXT NOT NULL,
  title TEXT NOT NULL,
  genre TEXT NOT NULL,
  track INTEGER NOT NULL,
  disc INTEGER NOT NULL,
  year INTEGER NOT NULL,
  length_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tracks_dir ON tracks(dir, name);
CREATE TABLE IF NOT EXISTS artists(
  name TEXT PRIMARY KEY COLLATE NOCASE, tracks INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS dirs(path TEXT PRIMARY KEY, parent TEXT NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS dirs_parent ON dirs(parent, path);
CREATE TRIGGER IF NOT EXISTS tracks_artist_insert AFTER INSERT ON tracks BEGIN
  INSERT INTO artists(name, tracks) VALUES(new.browse_artist, 1)
    ON CONFLICT(name) DO UPDATE SET tracks = tracks + 1;
END;
CREATE TRIGGER IF NOT EXISTS tracks_artist_delete AFTER DELETE ON tracks BEGIN
  UPDATE artists SET tracks = tracks - 1 WHERE name = old.browse_artist;
  DELETE FROM artists WHERE name = old.browse_artist AND tracks <= 0;
END;
CREATE TRIGGER IF NOT EXISTS tracks_artist_update AFTER UPDATE OF browse_artist ON tracks
  WHEN new.browse_artist IS NOT old.browse_artist BEGIN
  UPDATE artists SET tracks = tracks - 1 WHERE name = old.browse_artist;
  DELETE FROM artists WHERE name = old.browse_artist AND tracks <= 0;
  INSERT INTO artists(name, tracks) VALUES(new.browse_artist, 1)
    ON CONFLICT(name) DO UPDATE SET tracks = tracks + 1;
END;
CREATE INDEX IF NOT EXISTS tracks_browse ON tracks(
  browse_artist COLLATE NOCASE, album COLLATE NOCASE, disc, track, title COLLATE NOCASE);
CREATE VIRTUAL TABLE IF NOT EXISTS tracks_fts USING fts5(
  title, artist, album, name, content='tracks', content_rowid='id',
  tokenize="unicode61 remove_diacritics 2", prefix='1 2 3');
CREATE TRIGGER IF NOT EXISTS tracks_fts_insert AFTER INSERT ON tracks BEGIN
  INSERT INTO tracks_fts(rowid, title, artist, album, name)
    VALUES(new.id, new.title, new.artist, new.album, new.name);
END;
CREATE TRIGGER IF NOT EXISTS tracks_fts_delete AFTER DELETE ON tracks BEGIN
  INSERT INTO tracks_fts(tracks_fts, rowid, title, artist, album, name)
    VALUES('delete', old.id, old.title, old.artist, old.album, old.name);
END;
CREATE TRIGGER IF NOT EXISTS tracks_fts_update AFTER UPDATE ON tracks BEGIN
  INSERT INTO tracks_fts(tracks_fts, rowid, title, artist, album, name)
    VALUES('delete', old.id, old.title, old.artist, old.album, old.name);
  INSERT INTO tracks_fts(rowid, title, artist, album, name)
    VALUES(new.id, new.title, new.artist, new.album, new.name);
END;
)sql";

// A write may meet a reader's checkpoint or another program's lock for a
// moment; longer than this is a lock held by another program.
constexpr int kBusyWaitMs = 2000;

// REQUIRES: the busy wait set (SetBusyWait) before the first statement.
bool Configure(SqliteDb* db, std::string* error) {
  return db->Exec("PRAGMA foreign_keys = OFF; PRAGMA synchronous = NORMAL;", error);
}

// Set before a connection's first statement: the last connection of another
// program (or of the library's previous run) checkpoints the file as it
// closes, holding it a moment, and even a first read must wait for that
// rather than fail at once.
void SetBusyWait(SqliteDb* db) { sqlite3_busy_timeout(db->handle(), kBusyWaitMs); }

// Why path cannot be written, as the system says (a read-only disk, a
// file or folder not ours), or empty. SQLite says only that it could not
// open the file, or opens it read-only without a word.
std::string WhyUnwritable(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const bool there = access(path.c_str(), F_OK) == 0;
  if (access(there ? path.c_str() : folder.c_str(), W_OK) == 0) return {};
  return std::strerror(errno);
}

}  // namespace

bool OpenLibraryForWriting(const std::string& path, SqliteDb* db, std::string* error) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!db->Open(path, /*create=*/true, /*read_only=*/false, error) ||
      sqlite3_db_readonly(db->handle(), "main") == 1) {
    const std::string why = WhyUnwritable(path);
    if (!why.empty() || db->ok()) {
      *error = "the file cannot be written" + (why.empty() ? "" : " (" + why + ")");
    }
    return false;
  }
  SetBusyWait(db);
  // journal_mode answers a row, so it goes through a statement; a file that
  // is no database fails here, on its first read.
  SqliteStatement wal = db->Prepare("PRAGMA journal_mode = WAL", error);
  if (!wal.ok()) return false;
  if (wal.Step() != SQLITE_ROW) {
    *error = db->ErrorText();
    return false;
  }
  const std::string mode = wal.Text(0);
  wal.Reset();
  if (mode != "wal") {
    *error = "cannot use write-ahead logging (" + mode + ")";
    return false;
  }
  return Configure(db, error) && db->Exec("BEGIN IMMEDIATE", error) && db->Exec(kSchema, error) &&
         db->Exec("COMMIT", error);
}

bool OpenLibraryForReading(const std::string& path, SqliteDb* db, std::string* error) {
  if (!db->Open(path, /*create=*/false, /*read_only=*/false, error)) return false;
  SetBusyWait(db);
  return Configure(db, error) && db->Exec("PRAGMA query_only = ON", error);
}

std::string DefaultLibraryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  // Only an absolute XDG_DATA_HOME counts; anything else is as if unset.
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    base = std::string(home) + "/.local/share";
  }
  return base + "/quelvar-player/library.db";
}

}  // namespace host
