// Songs as the pages write them: a field's text as the player gives it, one
// field as an HTML cell or an XML element, and a song as a table row or a
// song element made of the fields the request chose.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"
#include "plugin/render/song_fields.h"

class PageBuilder;

// The value buffer the player fills with one tag: the player is told the
// capacity, and the buffer has room for it and a terminator.
constexpr std::size_t kFieldValueCapacity = 255;

// Appends the text of field for the song at position with file name file:
// the position ("%d"), the file name whole, the length ("%0d:%02d" of the
// player's seconds; -1, the player's "unknown", when it does not answer) or
// the tag the player writes (empty when it writes none). A field outside
// 0..9 appends nothing. REQUIRES: file is a terminated text.
void AppendFieldText(std::string& out, HWND player, int field, int position, const char* file);

// The HTML header row naming the request's fields.
void WriteSongHeaderRow(PageBuilder& page);
// Writes songs of the request's fields in the page's format: an HTML row of
// cells, the field texts escaped for HTML (so a tag such as
// "Rock & Roll <Live>" shows as itself), or an XML song element of one
// element per field, escaped for XML. Fields outside 0..9 are left out.
//
// A playlist page writes tens of thousands of songs, so the fixed text around
// the fields is joined once where two pieces meet: a song is then one append
// per field text and one per joint. REQUIRES: page outlives the writer.
class SongWriter {
 public:
  explicit SongWriter(PageBuilder& page);

  // One song; nothing when file is null.
  void Write(int position, const char* file);

 private:
  PageBuilder& page_;
  bool html_;
  std::vector<SongField> fields_;    // the request's fields within 0..9
  std::vector<std::string> joints_;  // before the first field, between each two, after the last
};
