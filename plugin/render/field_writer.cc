#include "plugin/render/field_writer.h"

#include <array>
#include <cstring>
#include <string_view>

#include "plugin/render/page_builder.h"
#include "plugin/render/song_fields.h"
#include "plugin/shell/player_interface.h"

namespace {

constexpr int kSecondsPerMinute = 60;
// What the player reports for a length it cannot tell; also what a length
// query the player does not answer reads as.
constexpr int kUnknownLength = -1;

bool IsField(int field) { return field >= 0 && field < kSongFieldCount; }

// An Escape that keeps the text as it is: the bytes before its first NUL,
// at most max_length of them (npos: no limit).
void AppendAsIs(std::string& out, const char* text, std::size_t max_length) {
  out.append(text, max_length == std::string_view::npos ? std::strlen(text)
                                                        : strnlen(text, max_length));
}

// Appends the text of a field, the texts from outside (file name, tags) put
// through Escape, which also finds where they end; the numbers have nothing
// to escape and go as they are.
template <void (*Escape)(std::string&, const char*, std::size_t)>
void AppendField(std::string& out, HWND player, int field, int position, const char* file) {
  switch (field) {
    case FIELD_PLAYLIST_ID:
      AppendNumber(out, position);
      return;
    case FIELD_SONG_FILENAME:
      Escape(out, file, std::string_view::npos);
      return;
    case FIELD_SONG_LENGTH: {
      basicFileInfoStruct info{file, 0, kUnknownLength, nullptr, 0};
      PlayerOp(player, IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&info));
      // "%0d:%02d"
      AppendNumber(out, info.length / kSecondsPerMinute);
      out.push_back(':');
      AppendNumber(out, info.length % kSecondsPerMinute, 2, '0');
      return;
    }
    default:
      break;
  }
  const char* metadata = SongFieldMetadata(field);
  if (metadata == nullptr) return;
  // Emptied first, so a tag the player leaves untouched reads as empty rather
  // than as the previous field's text.
  char value[kFieldValueCapacity + 1];
  value[0] = '\0';
  extendedFileInfoStruct info{file, metadata, value, kFieldValueCapacity};
  PlayerOp(player, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  // A careless player that leaves the text unterminated cannot make us read on.
  Escape(out, value, kFieldValueCapacity);
}

// The fixed pieces around each field's text, made once from the field names,
// so a row of a playlist page is a few appends:
//   HTML  "\t\t\t<td id=\"Element\"><p id=\"%s\">%s</p></td>\n"
//   XML   "\t\t\t<%s>%s</%s>\n"
struct FieldPieces {
  std::string html_open;
  std::string xml_open;
  std::string xml_close;
};
constexpr std::string_view kHtmlCellClose = "</p></td>\n";

const FieldPieces& PiecesOf(int field) {
  static const std::array<FieldPieces, kSongFieldCount> pieces = [] {
    std::array<FieldPieces, kSongFieldCount> made;
    for (int f = 0; f < kSongFieldCount; ++f) {
      const std::string name = SongFieldName(f);
      made[static_cast<std::size_t>(f)] = {"\t\t\t<td id=\"Element\"><p id=\"" + name + "\">",
                                           "\t\t\t<" + name + ">", "</" + name + ">\n"};
    }
    return made;
  }();
  return pieces[static_cast<std::size_t>(field)];
}

}  // namespace

void AppendFieldText(std::string& out, HWND player, int field, int position, const char* file) {
  if (!IsField(field)) return;
  AppendField<AppendAsIs>(out, player, field, position, file);
}

void WriteFieldCell(PageBuilder& page, int field, int position, const char* file) {
  if (!IsField(field)) return;
  std::string& out = page.buffer();
  out.append(PiecesOf(field).html_open);
  AppendField<AppendEscapedHtml>(out, page.player(), field, position, file);
  out.append(kHtmlCellClose);
}

void WriteFieldElement(PageBuilder& page, int field, int position, const char* file) {
  if (!IsField(field)) return;
  const FieldPieces& pieces = PiecesOf(field);
  std::string& out = page.buffer();
  out.append(pieces.xml_open);
  AppendField<AppendEscapedXml>(out, page.player(), field, position, file);
  out.append(pieces.xml_close);
}

void WriteSongHeaderRow(PageBuilder& page) {
  page.Append("\t\t<tr>\n");
  for (SongField field : page.fields()) {
    const char* name = SongFieldName(field);
    page.Format("\t\t\t<td id=\"Header\"><p id=\"%s\">%s</p></td>\n", {name, name});
  }
  page.Append("\t\t</tr>\n");
}

void WriteSongRow(PageBuilder& page, int position, const char* file) {
  if (file == nullptr) return;
  page.Append("\t\t<tr>\n");
  for (SongField field : page.fields()) WriteFieldCell(page, field, position, file);
  page.Append("\t\t</tr>\n");
}

void WriteSongElement(PageBuilder& page, int position, const char* file) {
  if (file == nullptr) return;
  page.Append("\t\t<song>\n");
  for (SongField field : page.fields()) WriteFieldElement(page, field, position, file);
  page.Append("\t\t</song>\n");
}
