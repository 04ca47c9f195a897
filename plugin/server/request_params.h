// How every parameter is read from a request: the case-insensitive extractor
// and the two shared rules for numbers and playlist positions.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

// The text after the first occurrence of start (any case) up to the next end
// after it. No start found: "". No end after it: the rest of the text. An
// empty start means the beginning. When start and end together are longer
// than the text: a copy of the text if start is empty, else "".
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end);

// Signed decimal: blanks skipped, optional sign, digits up to the first other
// character; no leading digits gives 0. Saturates at the int range.
int ReadNumber(std::string_view text);

// 0 <= position < the player's playlist length, asked of the player now.
bool IsValidPosition(HWND player, int position);
