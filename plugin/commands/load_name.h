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

// Decodes every "%XX" escape (two hex digits, either case) to its byte, as a
// browser encodes a path of any letters (UTF-8, one escape per byte); "+"
// and a "%" without two hex digits stay as they are. Never longer than text.
std::string DecodeEveryEscape(std::string_view text);

// The name "load" hands to the player for its parameter text: the narrow
// decoding (DecodeLoadName) when that names something loadable, else the
// full decoding when that does, so that a path with letters outside ASCII,
// as a browser sends it, loads too; empty when neither does.
std::string ResolveLoadName(std::string_view text);

// True when name may be loaded: it holds no wildcard ("?" or "*"), is not a
// bare drive (a letter and a colon), and exists as a file or a folder.
bool IsLoadableName(const std::string& name);
