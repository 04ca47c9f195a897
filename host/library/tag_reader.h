// What the player knows of one file: its tags and its length, read with
// TagLib.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct TrackInfo {
  std::string artist;  // UTF-8, as TagLib gives them; empty when absent
  std::string title;
  std::string album;
  std::string comment;
  std::string genre;
  std::string album_artist;
  unsigned track = 0;  // 0: none
  unsigned disc = 0;   // 0: none
  unsigned year = 0;   // 0: none
  int length_ms = -1;  // -1: the reader could not tell
};

// Reads path's tags and length. A file without a title tag gets the title
// TitleFromFileName gives, so that no song shows without a name. Never
// fails: a file TagLib cannot open or read (missing, unreadable, not audio),
// and any URL, gives empty tags but that title, and length -1. Touches the
// disk every call; callers go through TagCache.
TrackInfo ReadTrackInfo(const std::string& path);

// The title of a song without one: the last part of path (after its last
// '/') without its extension, "/music/01 Intro.flac" giving "01 Intro". A
// name whose only dot is its first character (".intro") stays whole, and a
// path that ends in '/' gives itself.
std::string TitleFromFileName(std::string_view path);

// A track's length in whole seconds for the player's basic file information:
// -1 when unknown.
inline int LengthSeconds(const TrackInfo& info) {
  return info.length_ms < 0 ? -1 : info.length_ms / 1000;
}

}  // namespace host
