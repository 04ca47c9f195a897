// The library's questions, asked on one read connection of their own: browse
// (artists, an artist's albums, an album's tracks, folders), search, and the
// path of a library_id.
//
// Budget: every query answers within kQueryBudget at 100,000 tracks on a
// warm file (the bench measures its p99), so the player's thread may ask
// directly; a slower disk or a larger library goes through
// Library::Ask, which asks on a reader thread.
//
// Thread: one thread at a time (the player's, or the library's reader).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/library/library_records.h"
#include "host/library/sqlite_db.h"

namespace host {

class LibraryQueries {
 public:
  static constexpr std::chrono::milliseconds kQueryBudget{5};
  // The most tracks one search page gives, whatever the limit asked.
  static constexpr std::int64_t kMaxPage = 1000;
  // Up to this many matches a search orders them best first; ranking costs
  // every match its score and a read of its sizes (a few µs each, more while
  // a scan writes), so a broader one (a letter or
  // two typed) gives them in library_id order, which is the order they were
  // first indexed in: folder by folder.
  static constexpr std::int64_t kRankedMatches = 250;

  // Called once per failed query with SQLite's reason (a corrupt or
  // vanished file): the library then goes on without itself.
  using OnError = std::function<void(const std::string& reason)>;

  // Takes the connection (opened by OpenLibraryForReading). ok() is false
  // when the statements cannot be prepared (the reason in *error).
  LibraryQueries(SqliteDb db, OnError on_error, std::string* error);
  bool ok() const { return ok_; }
  // Replaces what a failed query calls; for handing the queries to the
  // thread that will ask them.
  void SetOnError(OnError on_error) { on_error_ = std::move(on_error); }

  // Every artist, ordered without regard to ASCII case; tracks without one
  // are listed under the empty name, first.
  std::vector<LibraryArtist> Artists();
  // The albums of one artist (as Artists names it), ordered by name.
  std::vector<LibraryAlbum> AlbumsOf(std::string_view artist);
  // The tracks of one album of one artist, by disc, track, title, path.
  std::vector<LibraryTrack> TracksOf(std::string_view artist, std::string_view album);
  // The subfolders (that hold music) and tracks directly in folder, a path
  // without a trailing '/'.
  LibraryFolderListing Folder(std::string_view folder);
  // The library folders, in byte order.
  std::vector<std::string> Roots();
  // The tracks matching typed (SearchExpression) from offset, at most limit
  // (capped at kMaxPage), in the order kRankedMatches says, and how many
  // match in all.
  LibrarySearchPage Search(std::string_view typed, std::int64_t offset, std::int64_t limit);
  // The track with this id, or nothing.
  std::optional<LibraryTrack> Track(std::int64_t library_id);
  // How many tracks the library holds.
  std::int64_t TrackCount();

 private:
  // Reads a track from the columns kTrackColumns lists, starting at first.
  static LibraryTrack TrackFrom(const SqliteStatement& row, int first);
  // Steps through a statement, calling row for each; false after an error,
  // which has then been reported.
  bool EachRow(SqliteStatement& statement, const std::function<void()>& row);

  SqliteDb db_;
  OnError on_error_;
  bool ok_ = false;
  SqliteStatement artists_, albums_, album_tracks_, folder_tracks_, subfolders_, roots_, search_,
      search_ids_, track_, count_;
};

}  // namespace host
