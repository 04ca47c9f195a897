// The front end's side of the player: every question and command goes to the
// player's main window as the same message a plug-in sends, so the window and
// a web client always see one player, and whatever is installed over the
// main window (the web remote's track-advance hook) sees the window's
// commands too.
//
// Thread: the player's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "platform/types.h"

namespace host::desktop {

// What the window shows outside the playlist.
struct PlayerState {
  int status = 0;               // IPC_ISPLAYING: 1 playing, 3 paused, 0 stopped
  std::size_t length = 0;       // entries
  std::size_t position = 0;     // the current entry (0 when empty)
  std::int64_t elapsed_ms = 0;
  std::int64_t track_ms = -1;   // the playing (or current) entry; -1 unknown
  int volume = 0;               // 0..255
  bool shuffle = false;
  bool repeat = false;
  bool operator==(const PlayerState&) const = default;
};

// One playlist row as shown.
struct EntryText {
  std::string artist;
  std::string title;  // the tag, or the file's name when it has none
  std::string album;
  std::int64_t length_ms = -1;
};

class PlayerClient {
 public:
  // REQUIRES: player is the player's main window and outlives the client.
  explicit PlayerClient(HWND player) : player_(player) {}

  HWND window() const { return player_; }
  PlayerState State() const;
  // The entry's row; empty fields outside the playlist.
  EntryText Entry(std::size_t index) const;

  // A transport or toggle button (WINAMP_BUTTON1..5, WINAMP_FILE_SHUFFLE,
  // WINAMP_FILE_REPEAT).
  void Press(WPARAM button) const;
  // Makes index current and plays it, as the web play command with a position.
  void PlayEntry(std::size_t index) const;
  void SetVolume(int volume) const;
  // Moves the playing track to ms; nothing when stopped.
  void Seek(std::int64_t ms) const;
  // Adds a song, playlist file or folder, as the web load command does.
  void Add(const std::string& path) const;
  // Removes one entry through the playlist editor, as the web delete does.
  void Delete(std::size_t index) const;

 private:
  LRESULT Op(LPARAM operation, WPARAM argument = 0) const;
  HWND player_;
};

}  // namespace host::desktop
