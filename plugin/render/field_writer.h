// Songs as the pages write them: a field's text as the player gives it, one
// field as an HTML cell or an XML element, and a song as a table row or a
// song element made of the fields the request chose.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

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

// One HTML cell, the field text escaped for HTML, so a tag such as
// "Rock & Roll <Live>" shows as itself. Outside 0..9: nothing.
void WriteFieldCell(PageBuilder& page, int field, int position, const char* file);
// One XML element, the field text escaped for XML. Outside 0..9: nothing.
void WriteFieldElement(PageBuilder& page, int field, int position, const char* file);

// The HTML header row naming the request's fields.
void WriteSongHeaderRow(PageBuilder& page);
// One HTML row of the request's fields; nothing when file is null.
void WriteSongRow(PageBuilder& page, int position, const char* file);
// One XML song element of the request's fields; nothing when file is null.
void WriteSongElement(PageBuilder& page, int position, const char* file);
