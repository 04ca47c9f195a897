// The player: its main window and the procedure that answers every player
// operation (sdk/player_operations.h) over a real playlist, tags read with
// TagLib and a playback clock, and announces its changes (sdk/change_notice.h).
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
// IPC_GETOUTPUTTIME: wParam 0 gives the playing track's elapsed milliseconds
// (0 when stopped, held while paused); wParam 1 and 2 give the length of the
// playing entry (the current one when stopped) in seconds and milliseconds,
// -1 when unknown or the playlist is empty.
//
// Tags and lengths (IPC_GET_EXTENDED_FILE_INFO, IPC_GET_BASIC_FILE_INFO, see
// file_info.h) are read once per file name, on the first question, and
// cached (with reading ahead on, on workers: a file still unread after a
// moment answers empty tags and length -1, and its own once read); a song without a title tag is titled by its file name without the
// extension (tag_reader.h); a file TagLib cannot read has no other tags,
// length -1, and stays a playlist entry. A question naming a file by the very text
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
// WM_CLOSE to the main window calls PlayerOptions::on_close. Other messages
// answer 0.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/library/add_queue.h"
#include "host/output/output.h"
#include "host/player/playlist.h"
#include "host/player/playlist_editor.h"
#include "host/library/tag_cache.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/types.h"

namespace host {

struct PlayerOptions {
  // Where sound goes; null: a NullOutput keeping time on the loop's clock.
  std::unique_ptr<Output> output;
  // Seeds the shuffle order; 0: a random seed.
  std::uint32_t shuffle_seed = 0;
  // Reads one file's tags; empty: TagLib.
  TagCache::Reader tag_reader;
  // Reads tags only on workers of their own (see tag_read_ahead.h), ahead
  // for the files added and at once for a file asked about, so that no
  // question waits on a file. The tag reader must then be safe to call on
  // several threads at once.
  bool read_tags_ahead = false;
  // Expands the folders and playlist files added by WM_COPYDATA on a thread
  // of their own (see add_queue.h), their entries appended as they are
  // found. AddPath itself always expands at once.
  bool add_in_background = false;
  // Called when the main window gets WM_CLOSE; empty: nothing happens.
  std::function<void()> on_close;
};

class Player {
 public:
  static constexpr int kDefaultVolume = 255;
  static constexpr int kMaxVolume = 255;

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
  std::size_t AddPath(const std::string& path);

  // Whether a worker is reading a file's tags now: a program ending then
  // leaves it to the end of the process rather than wait for it.
  bool tag_reads_under_way() const { return tags_.reads_under_way(); }

 private:
  enum class State { kStopped, kPlaying, kPaused };
  static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  // Procedure for a window other than the last one answered: finds its
  // player (the window's user data), keeps it as the last one, and handles
  // the message; 0 when hwnd is no window of a player.
  [[gnu::noinline]] static LRESULT FindAndHandle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT HandleOperation(LPARAM operation, WPARAM argument);
  LRESULT HandleCopyData(LPARAM lparam);
  void HandleButton(unsigned button);
  void HandleEndOfTrack(WPARAM serial);
  // Sends WM_WA_MPEG_EOF for the play with this serial, if it still goes on
  // (failed: the track could not be played), or stops after a run of
  // failures as long as the playlist.
  void AnnounceEndOfTrack(WPARAM serial, bool failed);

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
  // Its lParam for a track that could not be played.
  static constexpr LPARAM kTrackFailed = 1;
  // Entries appended per message from the add queue: a folder of a hundred
  // thousand files comes in pieces, with requests served between them.
  static constexpr std::size_t kEntriesPerMessage = 2000;
  // Appends the next entries the add queue found.
  void TakeEntriesFound();
  // How long an add waits for the add queue to finish expanding what it was
  // given. A playlist file or a small folder is done in well under a
  // millisecond: its entries are then in the playlist before the sender's
  // next step (a load answer's playlist length, a play at a position just
  // loaded). A large one goes on in the background once this has passed.
  static constexpr std::chrono::milliseconds kQuickExpansion{10};
  // After an add went to the add queue: waits up to kQuickExpansion and,
  // when the queue is done by then, appends everything it found at once.
  void TakeExpansionIfQuick();

  // Appends entries (up to the playlist's cap) and queues their tags to be
  // read ahead; the number appended.
  std::size_t AppendEntries(std::vector<std::string> entries);
  // Takes in the tags read, and gives the playing track its length once it
  // is known.
  void TakeTagsRead();

  // Notes changes (sdk::PlayerChange bits) for the next notice, and asks for
  // one when none is due yet.
  void Changed(WPARAM changes);
  // Sends WM_PLAYER_CHANGED with what changed since the last.
  void AnnounceChanges();
  // Marks a change of the current entry if it is no longer was_position.
  void PositionMayHaveChanged(std::size_t was_position);

  void Play();
  void Pause();
  void Stop();
  void Next();
  void Previous();
  void StartEntry(std::size_t index);
  bool DeleteEntry(LPARAM index);
  void ClearPlaylist();
  LRESULT SetVolume(WPARAM argument);
  LRESULT OutputTime(WPARAM mode);
  LRESULT JumpToTime(WPARAM position_ms);
  LRESULT FileName(WPARAM index);
  // The information of the file a question names by filename (not null).
  const TrackInfo& TrackOf(const char* filename);
  // The information of entry index's file. REQUIRES: index < playlist size.
  const TrackInfo& EntryTrack(std::size_t index);

  std::unique_ptr<Output> output_;
  std::function<void()> on_close_;
  TagCache tags_;
  Playlist playlist_;
  State state_ = State::kStopped;
  std::size_t playing_entry_ = kNoEntry;
  // The playing track started before its length was known: the output is
  // told the length once the file has been read.
  bool playing_length_unknown_ = false;
  WPARAM serial_ = 0;  // of the play going on; 0 before the first
  // Tracks that could not be played, one after another (AnnounceEndOfTrack).
  std::size_t failed_in_a_row_ = 0;
  // The entry whose name IPC_GETPLAYLISTFILE gave last, as it was then: the
  // tag questions that follow usually name that very text. It holds while
  // the playlist's generation is the one noted.
  struct NamedEntry {
    const char* text = nullptr;
    const std::string* path = nullptr;
    TagCache::Slot* tags = nullptr;
    std::uint64_t generation = 0;
  };
  NamedEntry last_named_;
  bool repeat_ = false;
  int volume_ = kDefaultVolume;
  WPARAM pending_changes_ = 0;  // for the notice posted and not yet sent
  PlaylistEditor editor_;
  HWND main_window_ = nullptr;
  std::unique_ptr<AddQueue> add_queue_;  // null unless adds go to the background
};

}  // namespace host
