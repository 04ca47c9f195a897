/*
 * Renders a page of library rows as an HTML table or an XML list, whichever format the page
 * builder was set to. BuildLibraryPage picks a layout from the page kind, writes the headers and
 * the total, then passes each matching row to AppendRow. Track rows carry the library id and the
 * fields the request chose; artist and album rows have fixed columns. Row texts reach the page
 * through AppendField, which escapes them for the format.
 */
#include "plugin/render/library_pages.h"

#include <optional>
#include <string>

#include "plugin/render/text_format.h"

namespace {

// Where an HTML page names its columns and a cell holds a text.
constexpr const char* kHeaderCell = "\t\t\t<td id=\"Header\"><p id=\"%s\">%s</p></td>\n";

const char* TitleOf(LibraryPageKind kind) {
  switch (kind) {
    case LibraryPageKind::kSearch: return "Quelvar: Library Search";
    case LibraryPageKind::kTracks: return "Quelvar: Library Tracks";
    case LibraryPageKind::kArtists: return "Quelvar: Library Artists";
    case LibraryPageKind::kAlbums: return "Quelvar: Library Albums";
  }
  // Reached only by a value outside the enumerators; each named kind returns above.
  return "";
}

// One field of a row: an HTML cell or an XML element, the text escaped.
void AppendField(PageBuilder& page, const char* name, std::string_view text) {
  // Only text is escaped. The name goes in as it stands, as an id or an element name, so it must
  // be fixed text that needs no escaping.
  if (page.is_html()) {
    page.Format("\t\t\t<td id=\"Element\"><p id=\"%s\">", {name});
    page.AppendHtml(text);
    page.Append("</p></td>\n");
  } else {
    page.Format("\t\t\t<%s>", {name});
    page.AppendXml(text);
    page.Format("</%s>\n", {name});
  }
}

// Unlike TagNumber, this writes zero as "0".
void AppendNumberField(PageBuilder& page, const char* name, long long number) {
  AppendField(page, name, std::to_string(number));
}

// A tag number as the player gives it: 0 is no number and gives "".
std::string TagNumber(int number) { return number == 0 ? std::string() : std::to_string(number); }

// "%0d:%02d" of the seconds, as the song pages write a length (-1 s, the
// unknown length, gives "0:-1" there too).
std::string LengthText(int length_ms) {
  // The sign is tested before dividing, since -1 / 1000 truncates to 0 and would show an unknown
  // length as "0:00". 65999 ms gives 65 s, hence "1:05".
  const int seconds = length_ms < 0 ? -1 : length_ms / 1000;
  std::string text = std::to_string(seconds / 60) + ":";
  const int rest = seconds % 60;
  // A negative rest gets no padding, which would give "0:0-1".
  if (rest >= 0 && rest < 10) text += "0";
  return text + std::to_string(rest);
}

void AppendTrackField(PageBuilder& page, SongField field, const sdk::LibraryRow& row) {
  const char* name = SongFieldName(field);
  switch (field) {
    // Fixed text, as is the empty comment below: the cell is still written so that later cells
    // stay under their headers.
    case FIELD_PLAYLIST_ID: AppendField(page, name, "-1"); break;
    case FIELD_SONG_ARTIST: AppendField(page, name, row.artist); break;
    case FIELD_SONG_TITLE: AppendField(page, name, row.title); break;
    case FIELD_SONG_ALBUM: AppendField(page, name, row.album); break;
    case FIELD_SONG_FILENAME: AppendField(page, name, row.path); break;
    case FIELD_SONG_LENGTH: AppendField(page, name, LengthText(row.length_ms)); break;
    case FIELD_SONG_TRACK: AppendField(page, name, TagNumber(row.track)); break;
    case FIELD_SONG_YEAR: AppendField(page, name, TagNumber(row.year)); break;
    case FIELD_SONG_COMMENTS: AppendField(page, name, ""); break;
    case FIELD_SONG_GENRE: AppendField(page, name, row.genre); break;
    default: break;
  }
}

// rows selects both the columns and which rows are written.
struct Layout {
  libraryRowKind rows;
  const char* table;    // HTML
  const char* list;     // XML
  const char* element;  // XML
};

Layout LayoutOf(LibraryPageKind kind) {
  switch (kind) {
    case LibraryPageKind::kArtists:
      return {LIBRARY_ROW_ARTIST, "artist_table", "artistlist", "artist"};
    case LibraryPageKind::kAlbums: return {LIBRARY_ROW_ALBUM, "album_table", "albumlist", "album"};
    // Search and track pages share the track layout and differ only in title.
    default: return {LIBRARY_ROW_TRACK, "song_table", "songlist", "song"};
  }
}

// Header and rows both filter with this, so a field outside the range loses its column in both and
// the cells stay aligned.
bool IsValidField(SongField field) { return field >= 0 && field <= FIELD_SONG_GENRE; }

void AppendHeaderRow(PageBuilder& page, libraryRowKind rows) {
  page.Append("\t\t<tr>\n");
  if (rows == LIBRARY_ROW_TRACK) {
    // Comes first whatever fields were requested; AppendRow keeps the same order.
    page.Format(kHeaderCell, {"library_id", "library_id"});
    for (SongField field : page.fields()) {
      if (!IsValidField(field)) continue;
      const char* name = SongFieldName(field);
      page.Format(kHeaderCell, {name, name});
    }
  } else {
    page.Format(kHeaderCell, {"name", "name"});
    if (rows == LIBRARY_ROW_ALBUM) page.Format(kHeaderCell, {"year", "year"});
    page.Format(kHeaderCell, {"tracks", "tracks"});
  }
  page.Append("\t\t</tr>\n");
}

void AppendRow(PageBuilder& page, const Layout& layout, const sdk::LibraryRow& row) {
  if (page.is_html()) {
    page.Append("\t\t<tr>\n");
  } else {
    page.Format("\t\t<%s>\n", {layout.element});
  }
  if (layout.rows == LIBRARY_ROW_TRACK) {
    AppendNumberField(page, "library_id", row.library_id);
    for (SongField field : page.fields()) {
      if (IsValidField(field)) AppendTrackField(page, field, row);
    }
  } else {
    AppendField(page, "name", row.name);
    if (layout.rows == LIBRARY_ROW_ALBUM) AppendField(page, "year", TagNumber(row.year));
    AppendNumberField(page, "tracks", row.tracks);
  }
  if (page.is_html()) {
    page.Append("\t\t</tr>\n");
  } else {
    page.Format("\t\t</%s>\n", {layout.element});
  }
}

}  // namespace

void BuildLibraryPage(PageBuilder& page, LibraryPageKind kind, const sdk::LibraryPage& rows) {
  const Layout layout = LayoutOf(kind);
  const std::string total = std::to_string(rows.total);
  page.AppendHeaders(PageStatus::kOk);
  if (page.is_html()) {
    page.AppendHtmlHead(TitleOf(kind));
    page.Format("<body>\n\t<p id=\"total\">%s</p>\n\t<table id=\"%s\">\n", {total, layout.table});
    AppendHeaderRow(page, layout.rows);
  } else {
    page.AppendXmlStart(false);
    page.Format("\t<total>%s</total>\n\t<%s>\n", {total, layout.list});
  }
  for (const sdk::LibraryRow& row : rows.rows) {
    // Rows of another kind would not fit the columns and are skipped; the total written above
    // still comes from rows.total. With no rows the table or list is opened and closed empty.
    if (row.kind == layout.rows) AppendRow(page, layout, row);
  }
  if (page.is_html()) {
    page.Append("\t</table>\n");
    page.AppendHtmlEnd();
  } else {
    page.Format("\t</%s>\n", {layout.list});
    page.AppendXmlEnd(false, std::nullopt);
  }
}
