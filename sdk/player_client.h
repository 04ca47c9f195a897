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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What a seek within the playing track came to (IPC_SEEKWITHINTRACK).
enum class SeekResult {
  kDone,
  kOutsideTrack,  // a negative time, or at or past the track's known length
  kStopped,       // nothing playing or paused
  kNotSeekable,   // the playing stream cannot seek
};

// The picture of an entry (IPC_GET_ART).
struct EntryArt {
  LRESULT status = kArtBadIndex;  // kArtReady, kArtNone, kArtPending, kArtBadIndex
  std::string mime_type;          // when ready
  std::uint64_t stamp = 0;        // when ready; changes with the bytes
  std::size_t size = 0;           // when ready
};

// One playlist entry as a row shows it.
struct EntryText {
  std::string artist;
  std::string title;  // the tag, or the file's name when it has none (ShownTitle)
  std::string album;
  std::int64_t length_ms = -1;
};

// One row of a library answer (libraryRowStruct), copied: kind says which
// fields it fills.
struct LibraryRow {
  libraryRowKind kind = LIBRARY_ROW_TRACK;
  std::int64_t library_id = 0;
  std::string path;  // a track's file, a folder's path
  std::string name;  // an artist's or album's name
  std::string artist, album_artist, album, title, genre;
  int track = 0, disc = 0, year = 0;
  int length_ms = -1;
  bool unreadable = false;
  std::int64_t tracks = 0;  // an artist's or album's
};

// The rows of one library answer from the offset asked, and how many the
// whole answer has.
struct LibraryPage {
  std::int64_t total = 0;
  std::vector<LibraryRow> rows;
};

// What adding a library track did.
struct LibraryAdd {
  LRESULT result = IPC_LIBRARY_NONE;  // IPC_LIBRARY_ANSWERED when added
  int position = -1;                  // its playlist entry, when added
};

// What the library is (IPC_LIBRARY_STATE's answers).
enum class LibraryState {
  kNone,         // the player keeps no library (or is older than these operations)
  kServing,      // open or opening; a first scan may be under way
  kUnavailable,  // its file could not serve: nothing is answered until it is rebuilt
  kRebuilding,   // a rebuild's first scan is under way
};

struct LibraryStatus {
  LibraryState state = LibraryState::kNone;
  std::string reason;  // why, when unavailable ("file is not a database"); else ""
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
  // A number that changes whenever the playlist's entries change (added,
  // removed, cleared, moved): a view that saw this number has the entries
  // the player has now.
  std::uint64_t PlaylistGeneration() const;
  // What comes next (IPC_GET_NEXT_ENTRY, wParam 0): the entry that would
  // play when the playing track ends, as whatever hooks the main window
  // would choose it, or -1 when nothing would. Changes nothing.
  int NextEntry() const;
  // All of the above that a window shows, at once.
  PlayerState State() const;
  // Entry index's row; empty fields outside the playlist.
  EntryText Entry(std::size_t index) const;
  // Entry index's picture: its status, type, stamp and size, and, when
  // bytes is not null and it is ready, its bytes in *bytes. The first
  // question for an entry starts its read and answers kArtPending.
  EntryArt Art(int index, std::string* bytes = nullptr) const;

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
  // At or past the track's end it ends the track.
  void Seek(std::int64_t ms) const;
  // Moves the playing or paused track to ms when it can, a paused one staying
  // paused; otherwise changes nothing and says why. What a person's seek
  // uses (the web's seek, the window's seek bar).
  SeekResult SeekWithin(std::int64_t ms) const;
  // Adds a song, playlist file or folder by copy-data (IPC_PLAYFILE), as the
  // web load command does. path is copied by the player before this returns.
  void Add(const std::string& path) const;
  // Removes entry index through the playlist editor, as the web remove does;
  // nothing outside the playlist.
  void Delete(std::size_t index) const;
  // Empties the playlist and stops (IPC_DELETE).
  void Clear() const;
  // Moves entry from so that it stands at to, the entries between moving by
  // one; the current entry stays current, and a playing one plays on. False,
  // and nothing moved, when either is outside the playlist.
  bool Move(int from, int to) const;

  // The library (IPC_LIBRARY_...): each answers from offset on, at most
  // limit rows (limit <= 0: kLibraryMaxRows), or nothing when the player has
  // no library. Answered within the library's budget of a few milliseconds.
  // Every artist, by name without regard to ASCII case.
  std::optional<LibraryPage> LibraryArtists(std::int64_t offset, std::int64_t limit) const;
  // The albums of artist (as LibraryArtists names it), by name.
  std::optional<LibraryPage> LibraryAlbums(std::string_view artist, std::int64_t offset,
                                           std::int64_t limit) const;
  // The tracks of one album of one artist, by disc, track, title.
  std::optional<LibraryPage> LibraryTracks(std::string_view artist, std::string_view album,
                                           std::int64_t offset, std::int64_t limit) const;
  // A folder's subfolders that hold music, then its tracks; "" lists the
  // library folders.
  std::optional<LibraryPage> LibraryFolder(std::string_view folder, std::int64_t offset,
                                           std::int64_t limit) const;
  // The tracks matching what was typed (words, the last one a prefix;
  // accents and case ignored), the best first.
  std::optional<LibraryPage> LibrarySearch(std::string_view typed, std::int64_t offset,
                                           std::int64_t limit) const;
  // Appends the track with library_id to the playlist (IPC_LIBRARY_ADD).
  LibraryAdd AddFromLibrary(std::int64_t library_id) const;
  // Whether the player has a library, and whether it serves; changes nothing.
  LibraryStatus Library() const;
  // Rebuilds an unavailable library (IPC_LIBRARY_REBUILD): its file moved
  // aside, a new one scanned from the folders the player knows. Answers the
  // state it found; only kUnavailable means a rebuild was started.
  LibraryState RebuildLibrary() const;

 private:
  HWND player_;
};

}  // namespace sdk
