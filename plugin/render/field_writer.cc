#include "plugin/render/field_writer.h"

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

}  // namespace

void AppendFieldText(std::string& out, HWND player, int field, int position, const char* file) {
  if (!IsField(field)) return;
  AppendField<AppendAsIs>(out, player, field, position, file);
}

void WriteSongHeaderRow(PageBuilder& page) {
  page.Append("\t\t<tr>\n");
  for (SongField field : page.fields()) {
    const char* name = SongFieldName(field);
    page.Format("\t\t\t<td id=\"Header\"><p id=\"%s\">%s</p></td>\n", {name, name});
  }
  page.Append("\t\t</tr>\n");
}

SongWriter::SongWriter(PageBuilder& page) : page_(page), html_(page.is_html()) {
  // "\t\t\t<td id=\"Element\"><p id=\"%s\">%s</p></td>\n" in a row, or
  // "\t\t\t<%s>%s</%s>\n" in a song element, for each field.
  std::string joint = html_ ? "\t\t<tr>\n" : "\t\t<song>\n";
  for (SongField field : page.fields()) {
    if (!IsField(field)) continue;
    const std::string name = SongFieldName(field);
    joint += html_ ? "\t\t\t<td id=\"Element\"><p id=\"" + name + "\">" : "\t\t\t<" + name + ">";
    joints_.push_back(std::move(joint));
    fields_.push_back(field);
    joint = html_ ? "</p></td>\n" : "</" + name + ">\n";
  }
  joint += html_ ? "\t\t</tr>\n" : "\t\t</song>\n";
  joints_.push_back(std::move(joint));
}

void SongWriter::Write(int position, const char* file) {
  if (file == nullptr) return;
  std::string& out = page_.buffer();
  const HWND player = page_.player();
  out.append(joints_[0]);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (html_) {
      AppendField<AppendEscapedHtml>(out, player, fields_[i], position, file);
    } else {
      AppendField<AppendEscapedXml>(out, player, fields_[i], position, file);
    }
    out.append(joints_[i + 1]);
  }
}
