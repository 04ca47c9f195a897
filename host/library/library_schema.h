// The library's database file: its tables, its full-text index and the
// settings every connection needs.
//
//   folders(path)       the library folders, kept between runs
//   tracks(id, path, dir, name, size, mtime_ns, unreadable, tags...)
//                       one row per audio file; id is the library_id, never
//                       reused (AUTOINCREMENT), so a stale id finds nothing
//                       rather than another song
//   artists(name, tracks)
//                       the artists as browse lists them, with their
//                       counts, kept by triggers, so listing them costs
//                       their number, not the tracks'
//   dirs(path, parent)  every folder that holds music at or below it, kept
//                       by the scanner, so a folder's subfolders are one
//                       range of an index
//   tracks_fts          FTS5 over title, artist, album and file name, kept
//                       in step with tracks by triggers; accents and case
//                       folded, and prefix indexes for the first letters a
//                       person types
#pragma once

#include <string>

#include "host/library/sqlite_db.h"

namespace host {

// Opens (creating it and its folder when missing) the library file for
// writing: WAL mode, the tables made when absent, a busy wait of a moment
// (set before anything is read). False with a reason in *error: the file is
// not a database, is locked by another program, cannot be written ("the file
// cannot be written (Read-only file system)": SQLite would open it read-only
// without a word), or its disk is full.
bool OpenLibraryForWriting(const std::string& path, SqliteDb* db, std::string* error);

// Opens the library file, which OpenLibraryForWriting has made, for queries.
bool OpenLibraryForReading(const std::string& path, SqliteDb* db, std::string* error);

// The file the player keeps its library in: $XDG_DATA_HOME/quelvar-player/
// library.db, XDG_DATA_HOME defaulting to ~/.local/share; empty when
// neither it nor HOME is set.
std::string DefaultLibraryPath();

}  // namespace host
