// What the library's queries give: tracks, albums, artists, folder listings
// and search pages, plain values the caller owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct LibraryTrack {
  std::int64_t library_id = 0;  // stable while the file stays at its path
  std::string path;
  std::string artist;  // UTF-8 as the tags give them; empty when absent
  std::string album_artist;
  std::string album;
  std::string title;  // the file name without extension when untagged
  std::string genre;
  unsigned track = 0;  // 0: none
  unsigned disc = 0;
  unsigned year = 0;
  int length_ms = -1;       // -1: unknown
  bool unreadable = false;  // no audio the tag reader could find in it
};

// An artist as the library lists it: the album artist of its tracks where
// they have one, else their artist.
struct LibraryArtist {
  std::string name;
  std::int64_t tracks = 0;
};

struct LibraryAlbum {
  std::string name;
  unsigned year = 0;  // the earliest year of its tracks; 0: none
  std::int64_t tracks = 0;
};

// One folder's contents: its subfolders that hold music (full paths, in
// byte order) and its own tracks, in file name order.
struct LibraryFolderListing {
  std::vector<std::string> folders;
  std::vector<LibraryTrack> tracks;
};

// One page of a search: the tracks from offset on, and how many match in all.
struct LibrarySearchPage {
  std::int64_t total = 0;
  std::vector<LibraryTrack> tracks;
};

// How the scan stands, readable at any time without waiting.
struct LibraryProgress {
  std::int64_t seen = 0;     // audio files met by the current (or last) scan
  std::int64_t indexed = 0;  // of those, the ones the index now holds as they are
  bool done = false;         // the first scan is over
  std::int64_t scans = 0;    // full scans finished since the start
  std::int64_t updates = 0;  // changes under watched folders taken in
};

}  // namespace host
