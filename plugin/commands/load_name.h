// The file name that "load" hands to the player: its narrow decoding and the
// check that it names something that exists.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Longest file name "load" accepts, in characters; 260 and more are refused.
constexpr std::size_t kMaxLoadNameLength = 259;

// Decodes only "%20" to a space; every other character, any other "%" escape
// and "+" included, stays as it is. The result is never longer than text.
std::string DecodeLoadName(std::string_view text);

// True when name may be loaded: it holds no wildcard ("?" or "*"), is not a
// bare drive (a letter and a colon), and exists as a file or a folder.
bool IsLoadableName(const std::string& name);
