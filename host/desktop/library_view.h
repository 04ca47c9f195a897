// What the window's library pane lists, without the toolkit: the artists,
// an artist's albums, an album's tracks, or the tracks a search finds, read
// from the player's library through the sdk; and what choosing a row does
// (open it, go up, add its track, play it). The pane draws rows() and hands
// the user's choices here.
//
// Thread: the front end's (the player's) thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/player_client.h"

namespace host::desktop {

class LibraryView {
 public:
  enum class Level { kArtists, kAlbums, kTracks, kSearch };
  struct Row {
    enum Kind { kUp, kArtist, kAlbum, kTrack, kMore, kNote } kind;
    std::string text;  // as the pane shows it: valid UTF-8
    std::string name;  // an artist's or album's name as the library has it
    std::int64_t library_id = 0;
  };

  explicit LibraryView(sdk::PlayerClient player) : player_(player) {}

  // Lists the level shown again (the library may have grown meanwhile).
  void Reload();
  // Searches for typed, or goes back to the browse level it left when typed
  // is empty.
  void Search(const std::string& typed);
  // A row chosen (Enter or a double click): artists and albums open, the up
  // row goes up, a track is added (play: and played). Returns the playlist
  // entry of an added track, or -1.
  int Choose(std::size_t row, bool play);

  const std::vector<Row>& rows() const { return rows_; }
  Level level() const { return level_; }
  // The total the level's answer had (more than rows() holds when cut).
  std::int64_t total() const { return total_; }

 private:
  void List();
  void Take(const std::optional<sdk::LibraryPage>& page, Row::Kind kind);

  sdk::PlayerClient player_;
  Level level_ = Level::kArtists;
  Level browse_level_ = Level::kArtists;  // where a search goes back to
  std::string artist_, album_, typed_;
  std::vector<Row> rows_;
  std::int64_t total_ = 0;
};

}  // namespace host::desktop
