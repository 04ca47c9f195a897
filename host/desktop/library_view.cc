/*
 * Keeps a position in the library (level, artist, album or search text) and turns the player's
 * answer for it into rows. Search and Choose change that position and then call List, which
 * empties rows_ and has Take refill it from one page. Row indexes therefore hold until the next
 * List call; choosing a track leaves the rows as they are.
 */
#include "host/desktop/library_view.h"

#include "host/desktop/desktop_text.h"

namespace host::desktop {
namespace {

constexpr const char* kNoLibrary = "No music library";
constexpr const char* kNothingFound = "Nothing found";
constexpr const char* kUp = "\xE2\x86\x90 Back";  // ← Back

std::string Shown(const std::string& text, const char* empty) {
  return text.empty() ? empty : ValidUtf8(text);
}

std::string TrackText(const sdk::LibraryRow& row) {
  std::string text = ValidUtf8(row.title);
  if (!row.artist.empty()) text = ValidUtf8(row.artist) + " \xE2\x80\x93 " + text;
  return text;
}

}  // namespace

void LibraryView::Reload() { List(); }

void LibraryView::Search(const std::string& typed) {
  typed_ = typed;
  if (typed_.empty()) {
    level_ = browse_level_;
  } else {
    // Taken as a search starts: typing "h" and then "ha" from the albums stores kAlbums once, and
    // the second call, already at kSearch, leaves it.
    if (level_ != Level::kSearch) browse_level_ = level_;
    level_ = Level::kSearch;
  }
  List();
}

void LibraryView::Take(const std::optional<sdk::LibraryPage>& page, Row::Kind kind) {
  if (!page) {
    rows_.push_back({Row::kNote, kNoLibrary, "", 0});
    return;
  }
  total_ = page->total;
  for (const sdk::LibraryRow& found : page->rows) {
    if (kind == Row::kTrack) {
      rows_.push_back({Row::kTrack, TrackText(found), "", found.library_id});
    } else {
      const char* empty = kind == Row::kArtist ? "(no artist)" : "(no album)";
      // The name stays as the library has it, empty included, because the next query uses it; the
      // placeholder is for display.
      rows_.push_back({kind, Shown(found.name, empty), found.name, 0});
    }
  }
  const auto shown = static_cast<std::int64_t>(page->rows.size());
  // A total of 120 with 100 rows gives "20 more…".
  if (page->total > shown) {
    rows_.push_back({Row::kMore, std::to_string(page->total - shown) + " more\xE2\x80\xA6", "", 0});
  } else if (page->rows.empty()) {
    rows_.push_back({Row::kNote, kNothingFound, "", 0});
  }
}

void LibraryView::List() {
  rows_.clear();
  total_ = 0;
  switch (level_) {
    case Level::kArtists: Take(player_.LibraryArtists(0, 0), Row::kArtist); break;
    case Level::kAlbums:
      rows_.push_back({Row::kUp, kUp, "", 0});
      Take(player_.LibraryAlbums(artist_, 0, 0), Row::kAlbum);
      break;
    case Level::kTracks:
      rows_.push_back({Row::kUp, kUp, "", 0});
      Take(player_.LibraryTracks(artist_, album_, 0, 0), Row::kTrack);
      break;
    case Level::kSearch: Take(player_.LibrarySearch(typed_, 0, 0), Row::kTrack); break;
  }
}

int LibraryView::Choose(std::size_t index, bool play) {
  if (index >= rows_.size()) return -1;
  // A copy, since List() below clears rows_ and would leave a reference dangling.
  const Row row = rows_[index];
  switch (row.kind) {
    case Row::kUp:
      level_ = level_ == Level::kTracks ? Level::kAlbums : Level::kArtists;
      List();
      return -1;
    case Row::kArtist:
      artist_ = row.name;
      level_ = Level::kAlbums;
      List();
      return -1;
    case Row::kAlbum:
      album_ = row.name;
      level_ = Level::kTracks;
      List();
      return -1;
    case Row::kTrack: {
      const sdk::LibraryAdd added = player_.AddFromLibrary(row.library_id);
      // A failed add returns before the play step, as there is no position to play.
      if (added.result != IPC_LIBRARY_ANSWERED) return -1;
      if (play) player_.PlayEntry(static_cast<std::size_t>(added.position));
      return added.position;
    }
    // kMore and kNote rows carry no action.
    default: return -1;
  }
}

}  // namespace host::desktop
