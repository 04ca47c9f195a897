// The "&pos=" parameter that queue, block and remove require: present, and a
// position inside the player's playlist.
#pragma once

#include <optional>

#include "platform/types.h"

class ResponseWriter;
struct HttpRequest;

constexpr const char* kPositionMissingText = "Position Parameter Missing or Invalid";
constexpr const char* kOutsidePlaylistText = "Song Position Outside of Playlist Range";

// Reads "&pos=" of the request and returns the position when it is
// present and valid for the player's playlist now. Otherwise answers the
// request with the refusal ("Position Parameter Missing or Invalid" or "Song
// Position Outside of Playlist Range") and returns nothing; the caller then
// only returns.
std::optional<int> ReadRequiredPosition(HttpRequest& request, ResponseWriter& writer, HWND player);
