#include "plugin/render/field_writer.h"

#include <cstring>
#include <string_view>

#include "plugin/render/escape.h"
#include "plugin/render/page_builder.h"
#include "plugin/render/render_cache.h"
#include "plugin/render/song_fields.h"
#include "plugin/settings/plugin_state.h"

namespace {

constexpr int kSecondsPerMinute = 60;
// What the player reports for a length it cannot tell; also what a length
// query the player does not answer reads as.
constexpr int kUnknownLength = -1;

bool IsField(int field) { return field >= 0 && field < kSongFieldCount; }

// The text of IPC_GET_ENTRY_FIELDS that holds a tag field, else
// ENTRY_TEXT_COUNT.
unsigned EntryTextOf(SongField field) {
  switch (field) {
    case FIELD_SONG_ARTIST: return ENTRY_TEXT_ARTIST;
    case FIELD_SONG_TITLE: return ENTRY_TEXT_TITLE;
    case FIELD_SONG_ALBUM: return ENTRY_TEXT_ALBUM;
    case FIELD_SONG_TRACK: return ENTRY_TEXT_TRACK;
    case FIELD_SONG_YEAR: return ENTRY_TEXT_YEAR;
    case FIELD_SONG_COMMENTS: return ENTRY_TEXT_COMMENT;
    case FIELD_SONG_GENRE: return ENTRY_TEXT_GENRE;
    default: return ENTRY_TEXT_COUNT;
  }
}

}  // namespace

void WriteSongHeaderRow(PageBuilder& page) {
  page.Append("\t\t<tr>\n");
  for (SongField field : page.fields()) {
    const char* name = SongFieldName(field);
    page.Format("\t\t\t<td id=\"Header\"><p id=\"%s\">%s</p></td>\n", {name, name});
  }
  page.Append("\t\t</tr>\n");
}

namespace {

// Room for a number written with WriteNumber, and for a length "%0d:%02d".
constexpr std::size_t kNumberRoom = 24;
constexpr std::size_t kLengthRoom = 2 * kNumberRoom + 1;
// An escape writes at most six bytes for one (an entity), and may copy 16
// bytes as a block past what it keeps.
constexpr std::size_t kEscapeGrowth = 6;
constexpr std::size_t kBlockSlack = 16;
// Joints are copied 32 bytes at a time, most in one go.
constexpr std::size_t kJointBlock = 32;

// Copies length bytes from text in blocks of kJointBlock, up to one block
// less a byte past length: both text and out have the room (a joint is a few
// dozen bytes, which a call of memcpy would cost as much as to copy).
char* CopyInBlocks(char* out, const char* text, std::size_t length) {
  std::size_t i = 0;
  do {
    std::memcpy(out + i, text + i, kJointBlock);
    i += kJointBlock;
  } while (i < length);
  return out + length;
}

}  // namespace

SongWriter::SongWriter(PageBuilder& page)
    : page_(page), html_(page.is_html()), questions_(page.player()) {
  // "\t\t\t<td id=\"Element\"><p id=\"%s\">%s</p></td>\n" in a row, or
  // "\t\t\t<%s>%s</%s>\n" in a song element, for each field.
  std::string joint = html_ ? "\t\t<tr>\n" : "\t\t<song>\n";
  const auto keep_joint = [this](const std::string& text) {
    joints_.emplace_back(joint_text_.size(), text.size());
    joint_text_ += text;
    joint_text_.append(kJointBlock, '\0');
    fixed_room_ += text.size() + kJointBlock;
  };
  for (SongField field : page.fields()) {
    if (!IsField(field)) continue;
    const std::string name = SongFieldName(field);
    joint += html_ ? "\t\t\t<td id=\"Element\"><p id=\"" + name + "\">" : "\t\t\t<" + name + ">";
    keep_joint(joint);
    fields_.push_back(field);
    metadata_.push_back(SongFieldMetadata(field));
    entry_text_.push_back(EntryTextOf(field));
    if (entry_text_.back() != ENTRY_TEXT_COUNT) {
      entry_fields_ |= EntryTextBit(static_cast<EntryText>(entry_text_.back()));
    }
    switch (field) {
      case FIELD_PLAYLIST_ID: fixed_room_ += kNumberRoom; break;
      case FIELD_SONG_LENGTH:
        entry_fields_ |= ENTRY_FIELD_LENGTH;
        fixed_room_ += kLengthRoom;
        break;
      case FIELD_SONG_FILENAME:
        ++file_fields_;
        fixed_room_ += kBlockSlack;
        break;
      default: fixed_room_ += kFieldValueCapacity * kEscapeGrowth + kBlockSlack; break;
    }
    joint = html_ ? "</p></td>\n" : "</" + name + ">\n";
  }
  joint += html_ ? "\t\t</tr>\n" : "\t\t</song>\n";
  keep_joint(joint);
}

// A song's fields as one question each to the player.
class SongWriter::AskedFields {
 public:
  explicit AskedFields(SongWriter& writer) : writer_(writer) {}
  int Length(const char* file) const {
    basicFileInfoStruct info{file, 0, kUnknownLength, nullptr, 0};
    writer_.questions_.Op(IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&info));
    return info.length;
  }
  // The tag field fields_[index]; null for a field the player has no name for.
  const char* Text(std::size_t index, const char* file) {
    const char* metadata = writer_.metadata_[index];
    if (metadata == nullptr) return nullptr;
    // Emptied first, so a tag the player leaves untouched reads as empty
    // rather than as the previous field's text.
    writer_.value_[0] = '\0';
    extendedFileInfoStruct info{file, metadata, writer_.value_, kFieldValueCapacity};
    writer_.questions_.Op(IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
    return writer_.value_;
  }

 private:
  SongWriter& writer_;
};

// A song's fields from the player's record of them.
class SongWriter::RecordFields {
 public:
  RecordFields(const SongWriter& writer, const entryFieldsRecord& record)
      : writer_(writer), record_(record) {}
  int Length(const char*) const { return record_.length; }
  const char* Text(std::size_t index, const char*) const {
    const unsigned text = writer_.entry_text_[index];
    return text == ENTRY_TEXT_COUNT ? nullptr : record_.text[text];
  }

 private:
  const SongWriter& writer_;
  const entryFieldsRecord& record_;
};

// Inline in WriteSong: a call per field costs more than most fields.
template <class Source>
[[gnu::always_inline]] inline char* SongWriter::WriteField(char* out, std::size_t index,
                                                           int position, const char* file,
                                                           Source& source) {
  switch (fields_[index]) {
    case FIELD_PLAYLIST_ID: return WriteNumber(out, position);
    case FIELD_SONG_FILENAME:
      return html_ ? escape::WriteEscaped<escape::kHtmlTextTable, false>(out, file, nullptr)
                   : escape::WriteEscaped<escape::kXmlTextTable, false>(out, file, nullptr);
    case FIELD_SONG_LENGTH: {
      const int length = source.Length(file);
      // "%0d:%02d"
      out = WriteNumber(out, length / kSecondsPerMinute);
      *out++ = ':';
      return WriteNumber(out, length % kSecondsPerMinute, 2, '0');
    }
    default: break;
  }
  const char* value = source.Text(index, file);
  if (value == nullptr) return out;
  // A careless player that leaves the text unterminated cannot make us read on.
  const char* end = value + kFieldValueCapacity;
  return html_ ? escape::WriteEscaped<escape::kHtmlTextTable, true>(out, value, end)
               : escape::WriteEscaped<escape::kXmlTextTable, true>(out, value, end);
}

template <class Source>
void SongWriter::WriteSong(int position, const char* file, Source& source) {
  std::size_t room = fixed_room_;
  if (file_fields_ != 0) room += file_fields_ * kEscapeGrowth * std::strlen(file);
  if (song_.size() < room) song_.resize(room);
  char* const start = song_.data();
  const char* const joints = joint_text_.data();
  char* out = CopyInBlocks(start, joints + joints_[0].first, joints_[0].second);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    out = WriteField(out, i, position, file, source);
    out = CopyInBlocks(out, joints + joints_[i + 1].first, joints_[i + 1].second);
  }
  page_.buffer().append(start, static_cast<std::size_t>(out - start));
}

void SongWriter::Write(int position, const char* file) {
  if (file == nullptr) return;
  AskedFields source(*this);
  WriteSong(position, file, source);
}

void SongWriter::Write(int position, const entryFieldsRecord& record) {
  if (record.filename == nullptr) return;
  RecordFields source(*this, record);
  WriteSong(position, record.filename, source);
}
