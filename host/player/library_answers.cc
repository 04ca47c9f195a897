/*
 * Answers the library operations by querying the library and handing results to the caller's
 * callback one row at a time. A query's offset and limit are first made into a bounded window;
 * total then tells the size of the whole result, however few rows the window covers. Rows borrow
 * their texts from the query results, so they hold only during the callback. State and rebuild
 * requests share a flag owned by the caller, which tells a rebuild asked for here from other
 * unfinished work.
 */
#include "host/player/library_answers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host {
namespace {

// The row window a query asks for: from offset, at most limit.
struct Window {
  std::int64_t offset;
  std::int64_t limit;
};

// A negative offset starts at the first row. A limit that is zero, negative or above
// kLibraryMaxRows becomes kLibraryMaxRows, so no query can ask for an unbounded run.
Window WindowOf(const libraryQueryStruct& query) {
  Window window{std::max<long long>(query.offset, 0), query.limit};
  if (window.limit <= 0 || window.limit > kLibraryMaxRows) window.limit = kLibraryMaxRows;
  return window;
}

// Texts start as "" rather than null, so a row kind that fills only some of them still gives
// readable strings in the others. Numbers start at 0, except the length, where -1 keeps a row
// without one from claiming zero milliseconds.
libraryRowStruct EmptyRow(libraryRowKind kind) {
  libraryRowStruct row{};
  row.kind = kind;
  row.path = row.name = row.artist = row.album_artist = row.album = row.title = row.genre = "";
  row.length_ms = -1;
  return row;
}

// Without a callback the rows are dropped but total is still set, so a caller can ask for the
// count alone. The row is a local of the calling function: a receiver must copy what it wants to
// keep.
void Emit(const libraryQueryStruct& query, const libraryRowStruct& row) {
  if (query.row != nullptr) query.row(query.context, &row);
}

void EmitTrack(const libraryQueryStruct& query, const LibraryTrack& track) {
  libraryRowStruct row = EmptyRow(LIBRARY_ROW_TRACK);
  row.library_id = track.library_id;
  row.path = track.path.c_str();
  row.artist = track.artist.c_str();
  row.album_artist = track.album_artist.c_str();
  row.album = track.album.c_str();
  row.title = track.title.c_str();
  row.genre = track.genre.c_str();
  row.track = static_cast<int>(track.track);
  row.disc = static_cast<int>(track.disc);
  row.year = static_cast<int>(track.year);
  row.length_ms = track.length_ms;
  row.unreadable = track.unreadable ? 1 : 0;
  Emit(query, row);
}

void EmitFolder(const libraryQueryStruct& query, const std::string& path) {
  libraryRowStruct row = EmptyRow(LIBRARY_ROW_FOLDER);
  row.path = path.c_str();
  Emit(query, row);
}

// Hands the rows of items that the window covers to emit, and sets total.
template <class Item, class EmitItem>
void EmitWindow(libraryQueryStruct& query, const std::vector<Item>& items, EmitItem emit) {
  const Window window = WindowOf(query);
  query.total = static_cast<long long>(items.size());
  const auto size = static_cast<std::int64_t>(items.size());
  // The size test comes first: offset + limit is only computed once offset is known to lie within
  // the list, so a huge offset cannot overflow the sum. With 12 items, offset 10 and limit 5,
  // items 10 and 11 are emitted and total is 12.
  for (std::int64_t i = window.offset; i < size && i < window.offset + window.limit; ++i) {
    emit(items[static_cast<std::size_t>(i)]);
  }
}

void AnswerFolder(LibraryQueries& queries, libraryQueryStruct& query, const std::string& folder) {
  // The roots when no folder is named; else its subfolders, then its tracks,
  // one list as far as the window is concerned.
  if (folder.empty()) {
    EmitWindow(query, queries.Roots(), [&](const std::string& path) { EmitFolder(query, path); });
    return;
  }
  // Held in a local because the emitted rows point into its strings.
  const LibraryFolderListing listing = queries.Folder(folder);
  const Window window = WindowOf(query);
  const auto folders = static_cast<std::int64_t>(listing.folders.size());
  const auto all = folders + static_cast<std::int64_t>(listing.tracks.size());
  query.total = all;
  // With 3 subfolders and 5 tracks, offset 2 and limit 4 give the last subfolder, then tracks 0 to
  // 2, and total is 8.
  for (std::int64_t i = window.offset; i < all && i < window.offset + window.limit; ++i) {
    if (i < folders) {
      EmitFolder(query, listing.folders[static_cast<std::size_t>(i)]);
    } else {
      EmitTrack(query, listing.tracks[static_cast<std::size_t>(i - folders)]);
    }
  }
}

// The order matters: a failure outranks a running rebuild, and progress is looked at only when the
// flag is set, so unfinished work without a requested rebuild still counts as serving.
LRESULT StateOf(Library* library, bool rebuilding) {
  if (library == nullptr) return IPC_LIBRARY_NONE;
  if (library->failed()) return IPC_LIBRARY_UNAVAILABLE;
  if (rebuilding && !library->progress().done) return IPC_LIBRARY_REBUILDING;
  return IPC_LIBRARY_SERVING;
}

}  // namespace

LRESULT AnswerLibraryQuery(LibraryQueries* queries, LPARAM operation, libraryQueryStruct& query) {
  if (queries == nullptr) return IPC_LIBRARY_NONE;
  // Null and empty texts are treated alike; for a folder query both mean the roots.
  const std::string text = query.text != nullptr ? query.text : "";
  const std::string album = query.album != nullptr ? query.album : "";
  query.total = 0;
  switch (operation) {
    case IPC_LIBRARY_ARTISTS:
      EmitWindow(query, queries->Artists(), [&](const LibraryArtist& artist) {
        libraryRowStruct row = EmptyRow(LIBRARY_ROW_ARTIST);
        row.name = artist.name.c_str();
        row.tracks = artist.tracks;
        Emit(query, row);
      });
      return IPC_LIBRARY_ANSWERED;
    case IPC_LIBRARY_ALBUMS:
      EmitWindow(query, queries->AlbumsOf(text), [&](const LibraryAlbum& found) {
        libraryRowStruct row = EmptyRow(LIBRARY_ROW_ALBUM);
        row.name = found.name.c_str();
        row.year = static_cast<int>(found.year);
        row.tracks = found.tracks;
        Emit(query, row);
      });
      return IPC_LIBRARY_ANSWERED;
    case IPC_LIBRARY_TRACKS:
      EmitWindow(query, queries->TracksOf(text, album),
                 [&](const LibraryTrack& track) { EmitTrack(query, track); });
      return IPC_LIBRARY_ANSWERED;
    case IPC_LIBRARY_FOLDER: AnswerFolder(*queries, query, text); return IPC_LIBRARY_ANSWERED;
    case IPC_LIBRARY_SEARCH: {
      const Window window = WindowOf(query);
      // Unlike the other queries, the search applies the window itself, so each track of the page
      // is emitted and total comes from the page.
      const LibrarySearchPage page = queries->Search(text, window.offset, window.limit);
      query.total = page.total;
      for (const LibraryTrack& track : page.tracks) EmitTrack(query, track);
      return IPC_LIBRARY_ANSWERED;
    }
    default: return 0;
  }
}

// The playlist is touched only after the id is found, and add.position is written only on success.
LRESULT AnswerLibraryAdd(LibraryQueries* queries, libraryAddStruct& add,
                         const std::function<std::optional<int>(const std::string&)>& append) {
  if (queries == nullptr) return IPC_LIBRARY_NONE;
  const std::optional<LibraryTrack> track = queries->Track(add.library_id);
  if (!track) return IPC_LIBRARY_UNKNOWN_ID;
  const std::optional<int> position = append(track->path);
  if (!position) return IPC_LIBRARY_PLAYLIST_FULL;
  add.position = *position;
  return IPC_LIBRARY_ANSWERED;
}

LRESULT AnswerLibraryState(Library* library, bool* rebuilding, libraryStateStruct* record) {
  const LRESULT state = StateOf(library, *rebuilding);
  // Any other state ends the rebuild, so the flag is dropped and later work is not reported as
  // one.
  if (state != IPC_LIBRARY_REBUILDING) *rebuilding = false;
  if (record != nullptr) {
    // Only a library that exists can be unavailable, so the pointer is not null when failure() is
    // called.
    const std::string reason = state == IPC_LIBRARY_UNAVAILABLE ? library->failure() : "";
    const std::size_t size = std::min(reason.size(), kLibraryReasonCapacity - 1);
    reason.copy(record->reason, size);
    // std::string::copy writes no terminator; size leaves room for this one.
    record->reason[size] = '\0';
  }
  return state;
}

// Starts a rebuild only from the unavailable state and returns the state found before it, so
// IPC_LIBRARY_UNAVAILABLE here means that one was started.
LRESULT AnswerLibraryRebuild(Library* library, bool* rebuilding) {
  const LRESULT state = StateOf(library, *rebuilding);
  if (state == IPC_LIBRARY_UNAVAILABLE) {
    library->Rebuild();
    *rebuilding = true;
  }
  return state;
}

}  // namespace host
