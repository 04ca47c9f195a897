// Songs as the pages write them: a field's text as the player gives it, one
// field as an HTML cell or an XML element, and a song as a table row or a
// song element made of the fields the request chose.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "plugin/render/song_fields.h"
#include "sdk/player_client.h"
#include "sdk/player_operations.h"

class PageBuilder;

// The value buffer the player fills with one tag: the player is told the
// capacity, and the buffer has room for it and a terminator. A record of
// IPC_GET_ENTRY_FIELDS holds its texts within the same capacity, so both
// ways give the same bytes.
constexpr std::size_t kFieldValueCapacity = 255;
static_assert(kFieldValueCapacity == kEntryTextCapacity);

// The HTML header row naming the request's fields.
void WriteSongHeaderRow(PageBuilder& page);
// Writes songs of the request's fields in the page's format: an HTML row of
// cells, the field texts escaped for HTML (so a tag such as
// "Rock & Roll <Live>" shows as itself), or an XML song element of one
// element per field, escaped for XML. Fields outside 0..9 are left out.
//
// A playlist page writes tens of thousands of songs, so a song is written
// whole into room made for it at once and appended to the page in one piece:
// the fixed text around the fields is joined where two pieces meet, numbers
// and escaped texts are written in place. The fields come either from one
// question to the player per field, which any player answers, or from a record the player filled
// for a run of entries at once (EntryFieldsBatch). REQUIRES: page outlives the writer.
class SongWriter {
 public:
  explicit SongWriter(PageBuilder& page);

  // One song, its fields asked of the player; nothing when file is null.
  void Write(int position, const char* file);
  // One song from a record that holds at least entry_fields().
  void Write(int position, const entryFieldsRecord& record);
  // What a record must hold for this page's fields: entryFieldsBlock::fields.
  unsigned entry_fields() const { return entry_fields_; }
  // The file name of playlist entry index; null outside the playlist.
  const char* FileName(int index) const { return questions_.FileName(index); }

 private:
  class AskedFields;
  class RecordFields;
  // Writes the song whose fields source gives (AskedFields, RecordFields).
  template <class Source>
  void WriteSong(int position, const char* file, Source& source);
  // Writes field fields_[index] of the song at out; returns the end of what
  // was written.
  template <class Source>
  char* WriteField(char* out, std::size_t index, int position, const char* file, Source& source);

  PageBuilder& page_;
  bool html_;
  sdk::PlayerClient questions_;
  std::vector<SongField> fields_;      // the request's fields within 0..9
  std::vector<const char*> metadata_;  // the player's name of each tag field, else null
  std::vector<unsigned> entry_text_;   // each tag field's EntryText, else ENTRY_TEXT_COUNT
  unsigned entry_fields_ = 0;
  // The fixed text before the first field, between each two and after the
  // last, one after the other in joint_text_, each followed by a block's
  // room so that it can be copied in whole blocks.
  std::string joint_text_;
  std::vector<std::pair<std::size_t, std::size_t>> joints_;  // offset, length
  std::size_t fixed_room_ = 0;   // room a song needs but for its file names
  std::size_t file_fields_ = 0;  // how many of fields_ are the file name
  std::vector<char> song_;       // where a song is written
  // The value buffer the player fills, kept from field to field (its bytes
  // past the text are then always defined, as the escape reads in blocks).
  char value_[kFieldValueCapacity + 1] = {};
};
