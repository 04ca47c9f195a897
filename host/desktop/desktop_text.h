// Texts the desktop front end shows or takes in, as pure functions, so they
// are tested without a display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::desktop {

// A text as a literal menu label: the toolkit reads '/' and '\' as path
// syntax, a leading '_' as a divider and '&' as a shortcut mark.
std::string MenuLabel(std::string_view text);

// The paths of a drop: one per line of a text/uri-list (file: URIs with
// %-escapes; comment lines start with '#') or plain absolute paths, as file
// managers hand them over. Other schemes are kept as they are (the player
// takes URLs); empty lines are dropped.
std::vector<std::string> DroppedPaths(std::string_view text);

// The text as the toolkit can draw it: every maximal subpart of an
// ill-formed UTF-8 sequence (a byte that starts no character, or the start
// of one that is cut short or breaks off) becomes one U+FFFD, as a browser
// shows it; well-formed characters stay. File names are bytes, and the
// toolkit would draw a stray byte as a Latin-1 letter.
std::string ValidUtf8(std::string_view text);

// "m:ss", or "h:mm:ss" from an hour on; empty for a negative time.
std::string ClockText(std::int64_t ms);

}  // namespace host::desktop
