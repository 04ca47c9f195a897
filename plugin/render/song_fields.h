// The text codecs of the pages: escapes for HTML and XML, and the decoding
// of form values. (The song fields themselves are settings/song_field_lists.h.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plugin/settings/song_field_lists.h"

// The five XML specials (" & ' < >) replaced by entities, and whatever an
// XML document may not hold replaced with U+FFFD, one per byte: the control
// characters other than tab, line feed and carriage return (NUL included),
// and each byte above 127 that does not belong to a well-formed UTF-8
// character XML allows (U+FFFE and U+FFFF are not allowed). Other bytes,
// whole UTF-8 characters included, stay. So the result is always a valid
// text of an XML document, whatever bytes a file name or tag holds.
std::string EscapeXml(std::string_view text);

// For HTML element content and attribute values: & < > " ' as entities.
std::string EscapeHtml(std::string_view text);

// The same two escapes, appended to out.
void AppendEscapedXml(std::string& out, std::string_view text);
void AppendEscapedHtml(std::string& out, std::string_view text);
// The same for a terminated text: the bytes before its first NUL, at most
// max_length of them (std::string_view::npos: no limit; the text must then
// be terminated). A null text appends nothing. Spares the caller a separate
// pass to measure the text.
void AppendEscapedXml(std::string& out, const char* text, std::size_t max_length);
void AppendEscapedHtml(std::string& out, const char* text, std::size_t max_length);

// Form decoding: "%" and two characters read as hex give one byte, "+" a
// space; a decoded 0 byte ends the text; a "%" with fewer than two characters
// after it stays.
std::string DecodeQueryValue(std::string_view text);
