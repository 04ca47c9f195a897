// PlayerClient's library calls: each fills a query record, collects the rows
// the player hands to its callback, and copies them, since the player's
// texts last only as long as the callback.
#include <string>

#include "sdk/player_client.h"

namespace sdk {
namespace {

// Turns the player's rows and states into the client's own types. For a query, Ask sends the
// record, the player calls CollectRow for each row before Op returns, and CollectRow stores what
// CopyRow makes of it. Every field is copied whatever the kind, so a reader goes by kind to know
// which ones mean something. Adding and the state questions bypass that path.
LibraryRow CopyRow(const libraryRowStruct& in) {
  LibraryRow row;
  row.kind = static_cast<libraryRowKind>(in.kind);
  row.library_id = in.library_id;
  row.path = in.path;
  row.name = in.name;
  row.artist = in.artist;
  row.album_artist = in.album_artist;
  row.album = in.album;
  row.title = in.title;
  row.genre = in.genre;
  row.track = in.track;
  row.disc = in.disc;
  row.year = in.year;
  row.length_ms = in.length_ms;
  row.unreadable = in.unreadable != 0;
  row.tracks = in.tracks;
  return row;
}

// context is the page on Ask's stack, which outlives the call. Nothing in here may call the
// player.
void CollectRow(void* context, const libraryRowStruct* row) {
  static_cast<LibraryPage*>(context)->rows.push_back(CopyRow(*row));
}

// nullopt means no library answered; a library that finds nothing gives a page without rows
// instead.
std::optional<LibraryPage> Ask(const PlayerClient& player, LPARAM operation, std::string_view text,
                               std::string_view album, std::int64_t offset, std::int64_t limit) {
  // The record's texts are terminated: the views are copied once to be so.
  const std::string text_copy(text);
  const std::string album_copy(album);
  LibraryPage page;
  // The player bounds the page itself: a limit of 0 or 5000 gives at most 1000 rows, an offset of
  // -3 starts at 0.
  libraryQueryStruct query{
      text_copy.c_str(), album_copy.c_str(), offset, limit, &CollectRow, &page, 0};
  if (player.Op(operation, reinterpret_cast<WPARAM>(&query)) != IPC_LIBRARY_ANSWERED) {
    return std::nullopt;
  }
  // Counts the whole answer, not this page: with limit 50 and 120 artists, rows holds 50 and total
  // is 120.
  page.total = query.total;
  return page;
}

// An answer of 0, which a player without these operations also gives, ends up as kNone.
LibraryState StateOf(LRESULT answer) {
  switch (answer) {
    case IPC_LIBRARY_SERVING: return LibraryState::kServing;
    case IPC_LIBRARY_UNAVAILABLE: return LibraryState::kUnavailable;
    case IPC_LIBRARY_REBUILDING: return LibraryState::kRebuilding;
    default: return LibraryState::kNone;
  }
}

}  // namespace

std::optional<LibraryPage> PlayerClient::LibraryArtists(std::int64_t offset,
                                                        std::int64_t limit) const {
  return Ask(*this, IPC_LIBRARY_ARTISTS, "", "", offset, limit);
}

std::optional<LibraryPage> PlayerClient::LibraryAlbums(std::string_view artist, std::int64_t offset,
                                                       std::int64_t limit) const {
  return Ask(*this, IPC_LIBRARY_ALBUMS, artist, "", offset, limit);
}

std::optional<LibraryPage> PlayerClient::LibraryTracks(std::string_view artist,
                                                       std::string_view album, std::int64_t offset,
                                                       std::int64_t limit) const {
  return Ask(*this, IPC_LIBRARY_TRACKS, artist, album, offset, limit);
}

std::optional<LibraryPage> PlayerClient::LibraryFolder(std::string_view folder, std::int64_t offset,
                                                       std::int64_t limit) const {
  return Ask(*this, IPC_LIBRARY_FOLDER, folder, "", offset, limit);
}

std::optional<LibraryPage> PlayerClient::LibrarySearch(std::string_view typed, std::int64_t offset,
                                                       std::int64_t limit) const {
  return Ask(*this, IPC_LIBRARY_SEARCH, typed, "", offset, limit);
}

// position is taken over only on success; for no library (0), an unknown id (-1) or a full
// playlist (-2) the caller has just result to go by.
LibraryAdd PlayerClient::AddFromLibrary(std::int64_t library_id) const {
  libraryAddStruct add{library_id, -1};
  LibraryAdd answer;
  answer.result = Op(IPC_LIBRARY_ADD, reinterpret_cast<WPARAM>(&add));
  if (answer.result == IPC_LIBRARY_ANSWERED) answer.position = add.position;
  return answer;
}

LibraryStatus PlayerClient::Library() const {
  // Zeroed, so reason reads as empty text if the player leaves it untouched.
  libraryStateStruct record{};
  LibraryStatus status;
  status.state = StateOf(Op(IPC_LIBRARY_STATE, reinterpret_cast<WPARAM>(&record)));
  // Terminated by the player; cut at the capacity all the same.
  record.reason[kLibraryReasonCapacity - 1] = '\0';
  if (status.state == LibraryState::kUnavailable) status.reason = record.reason;
  return status;
}

// The answer is the state before the request: kUnavailable means a rebuild has just started, the
// others that nothing was done.
LibraryState PlayerClient::RebuildLibrary() const { return StateOf(Op(IPC_LIBRARY_REBUILD)); }

}  // namespace sdk
