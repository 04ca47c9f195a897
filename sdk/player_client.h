// The player's operations as typed calls: what a plug-in and the player's own
// window use to reach the player. Every call sends the message of
// sdk/player_operations.h to the player's main window, so whatever is
// installed over that window (a plug-in's hook) sees it, and the window and
// a web client always see one player.
//
// Thread: the player's user-interface thread, for every call; each returns
// the player's answer at once. The client holds only the window handle:
// copy it freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "platform/window.h"
#include "sdk/player_operations.h"

namespace sdk {

// IPC_ISPLAYING's answers.
constexpr int kStatusStopped = 0;
constexpr int kStatusPlaying = 1;
constexpr int kStatusPaused = 3;

// What the player's state is outside the playlist, in one set of questions.
struct PlayerState {
  int status = kStatusStopped;  // kStatus...; any other answer counts as stopped
  std::size_t length = 0;       // entries
  std::size_t position = 0;     // the current entry (0 when empty)
  std::int64_t elapsed_ms = 0;
  std::int64_t track_ms = -1;  // the playing (or current) entry; -1 unknown
  int volume = 0;              // 0..255
  bool shuffle = false;
  bool repeat = false;
  bool operator==(const PlayerState&) const = default;
};

// One playlist entry as a row shows it.
struct EntryText {
  std::string artist;
  std::string title;  // the tag, or the file's name when it has none (ShownTitle)
  std::string album;
  std::int64_t length_ms = -1;
};

// What a row shows as the title: the tag, or for a file without one its name
// without folder and extension, so no row is blank.
std::string ShownTitle(const std::string& title_tag, const std::string& path);

class PlayerClient {
 public:
  // REQUIRES: player is the player's main window and outlives the client.
  explicit PlayerClient(HWND player) : player_(player) {}

  HWND window() const { return player_; }

  // The operation with its argument, as it is sent; the typed calls below
  // are made of it. Inline: a page of a player without
  // IPC_GET_ENTRY_FIELDS asks through it for every field of every song.
  LRESULT Op(LPARAM operation, WPARAM argument = 0) const {
    return platform::SendMessage(player_, WM_USER, argument, operation);
  }

  // Questions; none changes the player.
  // IPC_ISPLAYING: kStatusPlaying, kStatusPaused, else stopped.
  int PlayStatus() const;
  int ListLength() const;
  // The current entry; 0 on an empty playlist.
  int ListPosition() const;
  // The file name of entry index, or null outside the playlist. The text
  // belongs to the player and stays valid until the playlist changes.
  const char* FileName(int index) const;
  // The playing track's elapsed milliseconds; 0 when stopped.
  std::int64_t ElapsedMs() const;
  // The length of the playing (or, stopped, the current) entry in
  // milliseconds; -1 unknown or an empty playlist.
  std::int64_t TrackMs() const;
  // 0..255; changes nothing (IPC_SETVOLUME with -666).
  int Volume() const;
  bool Shuffle() const;
  bool Repeat() const;
  // The playlist editor's window (IPC_GETWND); null when the player has none.
  HWND EditorWindow() const;
  // All of the above that a window shows, at once.
  PlayerState State() const;
  // Entry index's row; empty fields outside the playlist.
  EntryText Entry(std::size_t index) const;

  // Commands; each announces its change (sdk/change_notice.h).
  // A transport or toggle button, as its WM_COMMAND.
  void Press(Button button) const;
  // Makes index current without touching playback; the player ignores an
  // index outside the playlist.
  void SetPosition(int index) const;
  // Makes index current and plays it, as the web play command with a position.
  void PlayEntry(std::size_t index) const;
  // Clamped to 0..255 by the player.
  void SetVolume(int volume) const;
  // Moves the playing track to ms (a negative time is 0); nothing when stopped.
  void Seek(std::int64_t ms) const;
  // Adds a song, playlist file or folder by copy-data (IPC_PLAYFILE), as the
  // web load command does. path is copied by the player before this returns.
  void Add(const std::string& path) const;
  // Removes entry index through the playlist editor, as the web remove does;
  // nothing outside the playlist.
  void Delete(std::size_t index) const;
  // Empties the playlist and stops (IPC_DELETE).
  void Clear() const;

 private:
  HWND player_;
};

}  // namespace sdk
