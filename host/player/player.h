// The player's main window: the procedure that decodes every player
// operation (sdk/player_operations.h) into a call of the player's core
// (player_core.h: a real playlist, tags read with TagLib and a playback
// clock), and sends the player's notices (the end of a track, the change
// notice of sdk/change_notice.h) through the window.
//
// Plug-ins reach the player only by messages to main_window(); the player
// program itself uses AddPath. Everything runs on the thread that created
// the player, the thread of its message loop.
//
// Rules the player follows:
//
// Transport (WM_COMMAND, the low 16 bits of wParam name the button):
// - Play: nothing on an empty playlist. Paused on the current entry: goes on
//   from where it was paused. Otherwise (stopped, playing, or paused after
//   another entry was made current) the current entry starts from its
//   beginning, so play while playing restarts the song.
// - Pause: playing pauses, paused goes on; stopped does nothing.
// - Stop: stops; the elapsed time goes back to 0; the position stays.
// - Next and previous move the position by the Playlist's order rules
//   (playlist.h; shuffle plays a random permutation, previous walks back
//   through the shuffle history). Stopped, they only move the position;
//   playing or paused, the entry moved to starts playing from its beginning.
//   Next at the end without repeat stops playback and keeps the position.
//   Previous at the start without repeat keeps the position and, unless
//   stopped, starts that entry again from its beginning.
// - Repeat and shuffle toggle. Turning shuffle on deals a new permutation
//   that starts at the current entry.
//
// The end of a track: when the output reports that the playing track has
// reached its length, the player posts a message of its own to its main
// window; when the loop delivers it, and the track is still the one playing
// (no request stopped it or started another meanwhile), the player SENDS
// WM_WA_MPEG_EOF to its own main window, wParam the serial number of that
// play. So a procedure installed over the main window sees the notice before
// the player, and only for the track that really ended. When the notice reaches the
// player's own procedure it moves on exactly as the next button does (and
// stops after the last entry unless repeat is on). A notice is dropped when
// the player is stopped, or when its wParam is not 0 and not the serial of
// the play still going on (it belongs to a track that was replaced in
// between). A track of unknown length plays until stopped on the null
// output, and to the end of its stream on the others.
//
// A track the output cannot play (not audio, no decoder, gone) ends like
// one that played to its end, so the player moves on. But when as many
// tracks as the playlist holds have failed one after another (no track
// playing to its end or for any time in between, and no stop), the player
// stops instead of announcing the end: going round again, by repeat or by a
// plug-in's advance, would only fail again.
//
// The playlist:
// - IPC_SETPLAYLISTPOS makes an entry current without touching playback (a
//   playing track plays on; play then starts the new entry); an index outside
//   the playlist is ignored.
// - Deleting an entry (IPC_PE_DELETEINDEX through the editor window) keeps
//   the current entry current. Deleting the current entry makes the
//   following one current (the new last one when it was the last). Deleting
//   the entry that is playing or paused stops playback. An index outside the
//   playlist deletes nothing.
// - IPC_DELETE empties the playlist, stops playback, and the position goes
//   back to 0.
// - WM_COPYDATA with IPC_PLAYFILE appends (AddPath); the position and
//   playback do not change. Entries beyond Playlist::kMaxEntries are dropped.
//   With adds in the background, a folder or playlist file is expanded on the
//   add queue's thread; when that is done within kQuickExpansion (a playlist
//   file, a small folder) its entries are in the playlist when the message
//   returns, otherwise they are appended as they come. A song added
//   meanwhile comes after them. IPC_DELETE drops what is still to come.
// - IPC_GETLISTPOS is 0 on an empty playlist.
// - IPC_GETPLAYLISTFILE gives a text the player owns, valid until the
//   playlist changes, or 0 outside the playlist.
//
// Volume: IPC_SETVOLUME with wParam -666 returns the volume and changes
// nothing; any other value is clamped to 0..255, applied, and the volume in
// effect is returned. It starts at kDefaultVolume.
//
// IPC_JUMPTOTIME moves the playing or paused track to wParam milliseconds
// (a paused one stays paused) and answers 0; at or past the end of a track
// of known length it ends the track as if it had played there and answers 1;
// stopped, it answers -1 and changes nothing.
//
// IPC_SEEKWITHINTRACK moves the playing or paused track to wParam
// milliseconds as IPC_JUMPTOTIME does and answers IPC_SEEK_DONE, but
// changes nothing and answers why when it cannot: IPC_SEEK_STOPPED,
// IPC_SEEK_NOT_SEEKABLE (the output says the stream cannot seek), or
// IPC_SEEK_OUTSIDE_TRACK (a negative time, or at or past the length the
// tags give; a track of unknown length is sought as asked).
//
// IPC_GETPLAYLISTGENERATION answers a number that changes whenever an entry
// is added, removed or moved, or the playlist is cleared, and at nothing
// else.
//
// IPC_MOVEPLAYLISTENTRY (wParam a playlistMoveStruct*) takes the entry at
// from out and puts it back at to, the entries between moving by one. The
// current entry stays current at its new index; a playing or paused one
// plays on; the shuffle order keeps its songs. It answers 1, or 0 and moves
// nothing when from or to is outside the playlist (or there is no record).
//
// IPC_GET_NEXT_ENTRY: the entry the player's own next would reach wParam + 1
// advances ahead, by the playlist's order with the repeat in effect; -1 past
// the end without repeat, on an empty playlist, and with shuffle past the
// end of the round. Changes nothing.
//
// IPC_GET_ART answers from pictures read on a worker: the first question
//   for an entry is kArtPending, and the notice's kChangedArt says when to
//   ask again.
// IPC_GETOUTPUTTIME: wParam 0 gives the playing track's elapsed milliseconds
// (0 when stopped, held while paused); wParam 1 and 2 give the length of the
// playing entry (the current one when stopped) in seconds and milliseconds,
// -1 when unknown or the playlist is empty.
//
// Tags and lengths (IPC_GET_EXTENDED_FILE_INFO, IPC_GET_BASIC_FILE_INFO, see
// file_info.h) are read once per file name, on the first question, and
// cached (with reading ahead on, on workers: a file still unread after a
// moment answers empty tags and length -1, and its own once read); a song without a title tag is
// titled by its file name without the extension (tag_reader.h); a file TagLib cannot read has no
// other tags, length -1, and stays a playlist entry. A question naming a file by the very text
// IPC_GETPLAYLISTFILE last gave, as a song page asks, is answered from that
// entry's cache slot without looking the name up.
//
// Changes: every change of the player's state, whatever brought it (an
// operation, a button, an add, the end of a track, tags or entries its
// workers brought in), is collected with the others of the same loop round
// and announced once, as WM_PLAYER_CHANGED sent to the main window with the
// mask of what changed (sdk/change_notice.h). A question, or a command that
// changes nothing (stop when stopped, the position it already has, the
// volume it already has), announces nothing.
//
// The library (IPC_LIBRARY_...): answered from the Library handed to
// SetLibrary, on the player's thread within its queries' budget; 0 ("no
// library") without one or while it is not ready. An add by id appends the
// track's file as one entry at once, whatever is still being added in the
// background, and answers its position. A library whose file could not
// serve is rebuilt on request (IPC_LIBRARY_REBUILD), and its state is asked
// with IPC_LIBRARY_STATE.
//
// WM_CLOSE to the main window calls PlayerOptions::on_close. Other messages
// answer 0.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/library/library.h"
#include "host/player/player_core.h"
#include "host/player/player_options.h"
#include "host/player/playlist_editor.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/types.h"

namespace host {

class Player {
 public:
  static constexpr int kDefaultVolume = PlayerCore::kDefaultVolume;
  static constexpr int kMaxVolume = PlayerCore::kMaxVolume;

  // Creates the main window and the playlist-editor window on loop.
  // REQUIRES: loop is the calling thread's current loop and outlives the
  // player.
  explicit Player(platform::MessageLoop& loop, PlayerOptions options = {});
  // Stops playback and destroys both windows; posted notices still queued
  // for them are dropped.
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The main window, to which plug-ins send every player operation. A
  // procedure installed over it (SetWindowProc) must pass on what it does not
  // handle, with CallWindowProc.
  HWND main_window() const { return main_window_; }
  HWND editor_window() const { return editor_.window(); }

  // Appends what path stands for (a song, a playlist file's entries, or a
  // folder's audio files; see add_path.h) at once. Returns the number of
  // entries added. WM_COPYDATA with IPC_PLAYFILE does the same, unless adds
  // go to the background.
  std::size_t AddPath(const std::string& path) { return core_.AddPath(path); }

  // The library the IPC_LIBRARY_ operations answer from; null: none.
  // REQUIRES: library outlives the player, or is replaced (by null) first.
  void SetLibrary(Library* library) {
    library_ = library;
    library_rebuilding_ = false;
  }

  // Whether a worker is reading a file's tags now: a program ending then
  // leaves it to the end of the process rather than wait for it.
  bool tag_reads_under_way() const { return core_.tag_reads_under_way(); }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  // Procedure for a window other than the last one answered: finds its
  // player (the window's user data), keeps it as the last one, and handles
  // the message; 0 when hwnd is no window of a player.
  [[gnu::noinline]] static LRESULT FindAndHandle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT HandleOperation(LPARAM operation, WPARAM argument);
  LRESULT HandleCopyData(LPARAM lparam);
  LRESULT HandleLibrary(LPARAM operation, WPARAM argument);
  void HandleButton(unsigned button);
  LRESULT SetVolume(WPARAM argument);
  LRESULT SeekWithin(WPARAM argument);
  LRESULT OutputTime(WPARAM mode);
  // Sends WM_PLAYER_CHANGED with what changed since the last.
  void AnnounceChanges();
  // What the core reports, as messages to the main window.
  PlayerCoreHooks Hooks();

  // The player's own messages, posted to its main window; in the range kept
  // for applications (sdk/change_notice.h leaves it to the player), so no
  // operation uses them. Posted by the output's end of a track, turned into
  // WM_WA_MPEG_EOF (or dropped) when the loop delivers it:
  static constexpr UINT kTrackEndedMessage = WM_APP + 1;
  // Posted by the tag workers when reads wait to be taken in, and by the add
  // queue when entries wait to be appended:
  static constexpr UINT kTagsReadMessage = WM_APP + 2;
  static constexpr UINT kEntriesFoundMessage = WM_APP + 3;
  // Posted at the first change of a round, turned into WM_PLAYER_CHANGED:
  static constexpr UINT kChangesMessage = WM_APP + 4;
  // The output handed over to the prepared track: wParam its serial.
  static constexpr UINT kTrackStartedMessage = WM_APP + 5;
  // Posted by the art worker when pictures wait to be taken in:
  static constexpr UINT kArtReadMessage = WM_APP + 6;
  // Its lParam for a track that could not be played.
  static constexpr LPARAM kTrackFailed = 1;

  std::function<void()> on_close_;
  // First: the core's hooks post to it, and the workers they go to may
  // start as the core is made.
  HWND main_window_ = nullptr;
  PlayerCore core_;
  PlaylistEditor editor_;
  Library* library_ = nullptr;
  bool library_rebuilding_ = false;  // a rebuild asked, until the library serves
};

}  // namespace host
