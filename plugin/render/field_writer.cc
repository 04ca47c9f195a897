#include "plugin/render/field_writer.h"

#include <cstring>

#include "plugin/render/page_builder.h"
#include "plugin/render/song_fields.h"
#include "plugin/shell/player_interface.h"

namespace {

constexpr int kSecondsPerMinute = 60;
// What the player reports for a length it cannot tell; also what a length
// query the player does not answer reads as.
constexpr int kUnknownLength = -1;

bool IsField(int field) { return field >= 0 && field < kSongFieldCount; }

}  // namespace

void AppendFieldText(std::string& out, HWND player, int field, int position, const char* file) {
  switch (field) {
    case FIELD_PLAYLIST_ID:
      AppendNumber(out, position);
      return;
    case FIELD_SONG_FILENAME:
      out.append(file);
      return;
    case FIELD_SONG_LENGTH: {
      basicFileInfoStruct info{file, 0, kUnknownLength, nullptr, 0};
      PlayerOp(player, IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&info));
      AppendFormat(out, "%0d:%02d",
                   {info.length / kSecondsPerMinute, info.length % kSecondsPerMinute});
      return;
    }
    default:
      break;
  }
  const char* metadata = SongFieldMetadata(field);
  if (!IsField(field) || metadata == nullptr) return;
  // Emptied first, so a tag the player leaves untouched reads as empty rather
  // than as the previous field's text.
  char value[kFieldValueCapacity + 1];
  value[0] = '\0';
  extendedFileInfoStruct info{file, metadata, value, kFieldValueCapacity};
  PlayerOp(player, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  value[kFieldValueCapacity] = '\0';  // a careless player cannot make us read on
  out.append(value, strnlen(value, kFieldValueCapacity));
}

namespace {

const std::string& FieldText(PageBuilder& page, int field, int position, const char* file) {
  std::string& text = page.field_value();
  text.clear();
  AppendFieldText(text, page.player(), field, position, file);
  return text;
}

}  // namespace

void WriteFieldCell(PageBuilder& page, int field, int position, const char* file) {
  if (!IsField(field)) return;
  const std::string& text = FieldText(page, field, position, file);
  page.Format("\t\t\t<td id=\"Element\"><p id=\"%s\">%s</p></td>\n",
              {SongFieldName(field), page.HtmlText(text)});
}

void WriteFieldElement(PageBuilder& page, int field, int position, const char* file) {
  if (!IsField(field)) return;
  const char* name = SongFieldName(field);
  const std::string& text = FieldText(page, field, position, file);
  page.Format("\t\t\t<%s>%s</%s>\n", {name, page.XmlText(text), name});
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
