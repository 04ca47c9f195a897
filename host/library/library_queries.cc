/*
 * Answers browse and search questions on one connection by binding arguments to statements
 * prepared once and copying rows into plain values. The queries step through EachRow, which resets
 * the statement and hands a failure to on_error_; the public methods then return what was gathered
 * so far, so an empty result may also mean an error. A statement holds one run at a time, so a row
 * callback must not start its own statement again.
 */
#include "host/library/library_queries.h"

#include <algorithm>
#include <utility>

#include "host/library/search_text.h"

namespace host {
namespace {

// A macro, so that it joins the neighbouring SQL literals at compile time. TrackFrom reads these
// by position: a column added or moved here must change there too, and the query must name tracks
// as t.
#define TRACK_COLUMNS                                                                    \
  "t.id, t.path, t.artist, t.album_artist, t.album, t.title, t.genre, t.track, t.disc, " \
  "t.year, t.length_ms, t.unreadable"

}  // namespace

LibraryQueries::LibraryQueries(SqliteDb db, OnError on_error, std::string* error)
    : db_(std::move(db)), on_error_(std::move(on_error)) {
  struct Wanted {
    SqliteStatement* statement;
    const char* sql;
  };
  // NULLIF hides year 0 from min, which skips NULL: years 0, 1994 and 1991 give 1991, not 0.
  const Wanted wanted[] = {
      {&artists_, "SELECT name, tracks FROM artists ORDER BY name"},
      {&albums_,
       "SELECT album, min(NULLIF(year, 0)), count(*) FROM tracks "
       "WHERE browse_artist = ?1 COLLATE NOCASE GROUP BY album COLLATE NOCASE "
       "ORDER BY album COLLATE NOCASE"},
      {&album_tracks_,
       "SELECT " TRACK_COLUMNS " FROM tracks t WHERE t.browse_artist = ?1 COLLATE NOCASE "
       "AND t.album = ?2 COLLATE NOCASE "
       "ORDER BY t.disc, t.track, t.title COLLATE NOCASE, t.path"},
      {&folder_tracks_, "SELECT " TRACK_COLUMNS " FROM tracks t WHERE t.dir = ?1 ORDER BY t.name"},
      {&subfolders_, "SELECT path FROM dirs WHERE parent = ?1 ORDER BY path"},
      {&roots_, "SELECT path FROM folders ORDER BY path"},
      {&search_,
       "SELECT rowid FROM tracks_fts WHERE tracks_fts MATCH ?1 ORDER BY rank LIMIT ?2 OFFSET ?3"},
      {&search_ids_, "SELECT rowid FROM tracks_fts WHERE tracks_fts MATCH ?1"},
      {&track_, "SELECT " TRACK_COLUMNS " FROM tracks t WHERE t.id = ?1"},
      {&count_, "SELECT count(*) FROM tracks"},
  };
  for (const Wanted& w : wanted) {
    *w.statement = db_.Prepare(w.sql, error);
    if (!w.statement->ok()) return;
  }
  ok_ = true;
}

LibraryTrack LibraryQueries::TrackFrom(const SqliteStatement& row, int first) {
  LibraryTrack track;
  track.library_id = row.Int(first);
  track.path = row.Text(first + 1);
  track.artist = row.Text(first + 2);
  track.album_artist = row.Text(first + 3);
  track.album = row.Text(first + 4);
  track.title = row.Text(first + 5);
  track.genre = row.Text(first + 6);
  track.track = static_cast<unsigned>(row.Int(first + 7));
  track.disc = static_cast<unsigned>(row.Int(first + 8));
  track.year = static_cast<unsigned>(row.Int(first + 9));
  track.length_ms = static_cast<int>(row.Int(first + 10));
  track.unreadable = row.Int(first + 11) != 0;
  return track;
}

// The callback reads the current row from the statement itself, before the next step replaces it.
// The reset then frees the statement for new bindings.
bool LibraryQueries::EachRow(SqliteStatement& statement, const std::function<void()>& row) {
  int result;
  while ((result = statement.Step()) == SQLITE_ROW) row();
  statement.Reset();
  if (result == SQLITE_DONE) return true;
  if (on_error_) on_error_(db_.ErrorText());
  return false;
}

std::vector<LibraryArtist> LibraryQueries::Artists() {
  std::vector<LibraryArtist> artists;
  EachRow(artists_, [&] { artists.push_back({artists_.Text(0), artists_.Int(1)}); });
  return artists;
}

std::vector<LibraryAlbum> LibraryQueries::AlbumsOf(std::string_view artist) {
  std::vector<LibraryAlbum> albums;
  albums_.Bind(1, artist);
  EachRow(albums_, [&] {
    albums.push_back({albums_.Text(0), static_cast<unsigned>(albums_.Int(1)), albums_.Int(2)});
  });
  return albums;
}

std::vector<LibraryTrack> LibraryQueries::TracksOf(std::string_view artist,
                                                   std::string_view album) {
  std::vector<LibraryTrack> tracks;
  album_tracks_.Bind(1, artist);
  album_tracks_.Bind(2, album);
  EachRow(album_tracks_, [&] { tracks.push_back(TrackFrom(album_tracks_, 0)); });
  return tracks;
}

LibraryFolderListing LibraryQueries::Folder(std::string_view folder) {
  LibraryFolderListing listing;
  folder_tracks_.Bind(1, folder);
  if (!EachRow(folder_tracks_, [&] { listing.tracks.push_back(TrackFrom(folder_tracks_, 0)); })) {
    return listing;
  }
  subfolders_.Bind(1, folder);
  EachRow(subfolders_, [&] { listing.folders.push_back(subfolders_.Text(0)); });
  return listing;
}

std::vector<std::string> LibraryQueries::Roots() {
  std::vector<std::string> roots;
  EachRow(roots_, [&] { roots.push_back(roots_.Text(0)); });
  return roots;
}

LibrarySearchPage LibraryQueries::Search(std::string_view typed, std::int64_t offset,
                                         std::int64_t limit) {
  LibrarySearchPage page;
  const std::string expression = SearchExpression(typed);
  if (expression.empty()) return page;
  // A negative limit must not reach SQLite, where it means no limit at all. A limit of 5000
  // becomes 1000.
  limit = std::clamp<std::int64_t>(limit, 0, kMaxPage);
  offset = std::max<std::int64_t>(offset, 0);
  // One pass over the matches counts them and keeps the ids of the page in
  // library_id order, which is the order the index gives them in.
  std::vector<std::int64_t> ids;
  search_ids_.Bind(1, expression);
  if (!EachRow(search_ids_, [&] {
        // page.total doubles as the position of the current match: with offset 50, limit 50 and
        // 120 matches, positions 50 to 99 are kept and total ends at 120.
        if (page.total >= offset && page.total < offset + limit) ids.push_back(search_ids_.Int(0));
        ++page.total;
      })) {
    return page;
  }
  // An offset past the last match, or a limit of 0, still gives the total.
  if (ids.empty()) return page;
  // At 250 matches the ids gathered are replaced by the same stretch of the ranked order; at 251
  // they stand. The choice rests on the total, not on the page, so successive pages share one
  // order while the index is unchanged.
  if (page.total <= kRankedMatches) {
    // Ranked on the index alone; only the page's rows are read.
    ids.clear();
    search_.Bind(1, expression);
    search_.Bind(2, limit);
    search_.Bind(3, offset);
    if (!EachRow(search_, [&] { ids.push_back(search_.Int(0)); })) return page;
  }
  // One lookup per id keeps the order of ids, which a single query over the set would not promise.
  // An id without a row adds nothing.
  for (std::int64_t id : ids) {
    track_.Bind(1, id);
    if (!EachRow(track_, [&] { page.tracks.push_back(TrackFrom(track_, 0)); })) break;
  }
  return page;
}

// Empty both for an unknown id and after a failed query; only on_error_ tells the two apart.
std::optional<LibraryTrack> LibraryQueries::Track(std::int64_t library_id) {
  std::optional<LibraryTrack> track;
  track_.Bind(1, library_id);
  EachRow(track_, [&] { track = TrackFrom(track_, 0); });
  return track;
}

std::int64_t LibraryQueries::TrackCount() {
  std::int64_t count = 0;
  EachRow(count_, [&] { count = count_.Int(0); });
  return count;
}

}  // namespace host
