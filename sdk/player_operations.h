// The player's control interface: the operations a plug-in (or the player's
// own window) sends to the player's main window, their numbers and
// arguments, the records some of them point to, and the notices the player
// sends. The numbers are the interface: they never change.
//
// An operation is SendMessage(main, WM_USER, argument, IPC_...): the
// operation in lParam, its argument in wParam, the answer the result. A
// button is SendMessage(main, WM_COMMAND, button, 0). Everything is sent on
// the player's user-interface thread and answered at once.
//
// sdk/player_client.h has every operation as a typed call; the version
// history is in sdk/plugin_abi.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/messages.h"
#include "platform/types.h"

// Player notices, sent to the main window so that whatever is installed over
// it sees them before the player does.
constexpr UINT WM_WA_MPEG_EOF = WM_USER + 2;  // 1026: the playing track ended

// The main window's numbers from WM_USER + 3 to WM_APP - 1 are left to
// plug-ins for messages of their own (the web remote's socket events come
// as 2029); the player answers them 0. From WM_APP up the numbers are the
// player's (sdk/change_notice.h).

// Player operations: SendMessage(main, WM_USER, argument, IPC_...).
constexpr LPARAM IPC_DELETE = 101;          // clear the playlist
constexpr LPARAM IPC_ISPLAYING = 104;       // 1 playing, 3 paused, 0 stopped
constexpr LPARAM IPC_GETOUTPUTTIME = 105;   // wParam 0: elapsed ms; 1, 2: length in s, ms
constexpr LPARAM IPC_JUMPTOTIME = 106;      // wParam ms; 0 done, 1 past the end, -1 stopped
constexpr LPARAM IPC_SETPLAYLISTPOS = 121;  // wParam index
constexpr LPARAM IPC_SETVOLUME = 122;       // wParam 0..255, or -666 to read
constexpr LPARAM IPC_GETLISTLENGTH = 124;
constexpr LPARAM IPC_GETLISTPOS = 125;
constexpr LPARAM IPC_GETPLAYLISTFILE = 211;  // wParam index; result const char* or 0
constexpr LPARAM IPC_GET_SHUFFLE = 250;
constexpr LPARAM IPC_GET_REPEAT = 251;
constexpr LPARAM IPC_GETWND = 260;                  // wParam IPC_GETWND_PE
constexpr LPARAM IPC_GET_EXTENDED_FILE_INFO = 290;  // wParam extendedFileInfoStruct*
constexpr LPARAM IPC_GET_BASIC_FILE_INFO = 291;     // wParam basicFileInfoStruct*
// What comes next: the entry that would play after the playing track ends,
// asked ahead of the end so it can be made ready. wParam 0 asks for the next
// advance as a whole: sent through the main window, a plug-in that takes
// over the track advance answers it with what it would choose, and changes
// nothing (a queue stays as it is). The player's own answer is the entry its
// own next would reach wParam + 1 steps ahead (a plug-in asks it below its
// hook for steps past a skipped entry). -1: nothing would play (the playlist
// ends there), or it cannot be told yet (a new shuffled round, dealt when it
// comes).
constexpr LPARAM IPC_GET_NEXT_ENTRY = 500;

// The now-playing operations (version 3). Unlike IPC_JUMPTOTIME, the seek
// changes nothing unless it can be made where it was asked: a remote or a
// window that asks for a time outside the song, or of a stream that cannot
// seek, is told so instead of ending the track.
// wParam ms; answers one of the IPC_SEEK_... results below.
constexpr LPARAM IPC_SEEKWITHINTRACK = 3000;
// A number that changes whenever the playlist's entries change (added,
// removed, cleared, moved), and only then; the same number means the same
// entries at the same positions.
constexpr LPARAM IPC_GETPLAYLISTGENERATION = 3001;
// wParam playlistMoveStruct*; 1 moved (or from == to), 0 a position outside
// the playlist (nothing moved).
constexpr LPARAM IPC_MOVEPLAYLISTENTRY = 3002;

// IPC_SEEKWITHINTRACK's answers. None is 0, the answer of a player that
// does not know the operation.
constexpr LRESULT IPC_SEEK_DONE = 1;
constexpr LRESULT IPC_SEEK_OUTSIDE_TRACK = 2;  // negative, or at or past a known length
constexpr LRESULT IPC_SEEK_STOPPED = 3;
constexpr LRESULT IPC_SEEK_NOT_SEEKABLE = 4;  // the playing stream cannot seek

// The now-playing operations (version 3). 3010-3019: pictures.
constexpr LPARAM IPC_GET_ART = 3010;  // wParam artInfoStruct*; kArt... below

// Version 4: the fields of a run of playlist entries in one operation;
// wParam entryFieldsBlock*. 1 when answered; 0 from a player that does not
// know it, which then has touched nothing (ask the four questions per entry).
constexpr LPARAM IPC_GET_ENTRY_FIELDS = 3020;

constexpr WPARAM IPC_GETWND_PE = 1;
constexpr int IPC_SETVOLUME_QUERY = -666;

// Sent to the playlist-editor window: WM_USER, wParam IPC_PE_DELETEINDEX,
// lParam the index (the reverse of the main window's order).
constexpr WPARAM IPC_PE_DELETEINDEX = 104;

// WM_COPYDATA with dwData IPC_PLAYFILE adds a song or a playlist file:
// lpData the terminated file name, cbData its length with the terminator.
constexpr std::uintptr_t IPC_PLAYFILE = 100;

// WM_COMMAND buttons (wParam; lParam 0).
constexpr WPARAM WINAMP_BUTTON1 = 40044;  // previous
constexpr WPARAM WINAMP_BUTTON2 = 40045;  // play
constexpr WPARAM WINAMP_BUTTON3 = 40046;  // pause / resume
constexpr WPARAM WINAMP_BUTTON4 = 40047;  // stop
constexpr WPARAM WINAMP_BUTTON5 = 40048;  // next
constexpr WPARAM WINAMP_FILE_REPEAT = 40022;
constexpr WPARAM WINAMP_FILE_SHUFFLE = 40023;

namespace sdk {

// The buttons by name, for the typed client; the values are the numbers
// above.
enum Button : WPARAM {
  kButtonPrevious = WINAMP_BUTTON1,
  kButtonPlay = WINAMP_BUTTON2,
  kButtonPause = WINAMP_BUTTON3,
  kButtonStop = WINAMP_BUTTON4,
  kButtonNext = WINAMP_BUTTON5,
  kButtonShuffle = WINAMP_FILE_SHUFFLE,
  kButtonRepeat = WINAMP_FILE_REPEAT,
};

}  // namespace sdk

// IPC_GET_EXTENDED_FILE_INFO: the player writes the named field ("artist",
// "title", "album", "track", "year", "comment", "genre") into ret, at most
// retlen - 1 bytes and a terminator.
struct extendedFileInfoStruct {
  const char* filename;
  const char* metadata;
  char* ret;
  std::size_t retlen;
};

// IPC_GET_ENTRY_FIELDS: which fields of each entry the player fills, as
// bits of entryFieldsBlock::fields. The texts are filled as
// IPC_GET_EXTENDED_FILE_INFO with retlen kEntryTextCapacity writes the
// field of the same name, the length as IPC_GET_BASIC_FILE_INFO gives it.
enum EntryText : unsigned {
  ENTRY_TEXT_ARTIST,
  ENTRY_TEXT_TITLE,
  ENTRY_TEXT_ALBUM,
  ENTRY_TEXT_TRACK,
  ENTRY_TEXT_YEAR,
  ENTRY_TEXT_COMMENT,
  ENTRY_TEXT_GENRE,
  ENTRY_TEXT_COUNT
};
constexpr unsigned EntryTextBit(EntryText text) { return 1u << text; }
constexpr unsigned ENTRY_FIELD_LENGTH = 1u << ENTRY_TEXT_COUNT;
constexpr std::size_t kEntryTextCapacity = 255;

// One entry's answer. filename is IPC_GETPLAYLISTFILE's text for the entry
// (the player's, valid until the playlist changes); text[i] holds
// ENTRY_TEXT i and length the length in seconds (-1 unknown), each only when
// asked for; what was not asked for is left as it was.
struct entryFieldsRecord {
  const char* filename;
  int length;
  char text[ENTRY_TEXT_COUNT][kEntryTextCapacity];
};

// The question and its answer: the player fills records[0..filled) for the
// entries first, first + 1, ..., stopping at count or at the playlist's end
// (filled 0 when first lies outside the playlist or count is not positive).
// The records belong to the asker.
struct entryFieldsBlock {
  int first;
  int count;
  unsigned fields;  // EntryTextBit(...) and ENTRY_FIELD_LENGTH
  entryFieldsRecord* records;
  int filled;  // set by the player
};

// IPC_GET_BASIC_FILE_INFO: the player fills length in seconds, -1 when the
// file's length cannot be told.
struct basicFileInfoStruct {
  const char* filename;
  int quickCheck;
  int length;
  char* title;
  int titlelen;
};

// IPC_MOVEPLAYLISTENTRY: the entry at from is taken out and put back so that
// it stands at to; the entries between move by one to make room.
struct playlistMoveStruct {
  int from;
  int to;
};

// IPC_GET_ART: the picture of playlist entry index: the one embedded in its
// file (ID3v2 APIC, FLAC and Ogg pictures, MP4 covr; the front cover first),
// else cover.*, folder.* or front.* beside it (jpg, jpeg, png, gif, webp),
// at most kMaxArtBytes. Its type is told by its bytes (image/jpeg,
// image/png, image/gif, image/webp), never by a name. Files are read on the
// player's workers: the first question for an entry starts the read and is
// answered kArtPending; the player sends its change notice with
// kChangedArt (sdk/change_notice.h) when the read is done. When ready, size,
// mimeType and stamp are filled, and the bytes copied into data when
// capacity holds them all (data may be null with capacity 0, to learn the
// size first). stamp changes whenever the picture's bytes do.
struct artInfoStruct {
  int index;
  char* data;
  std::size_t capacity;
  std::size_t size;
  char mimeType[32];
  std::uint64_t stamp;
};
constexpr LRESULT kArtBadIndex = -1;  // no such entry (or no record)
constexpr LRESULT kArtNone = 0;       // the entry has no picture
constexpr LRESULT kArtReady = 1;
constexpr LRESULT kArtPending = 2;  // being read: ask again
// Pictures past this are taken as none: a file that embeds a poster of many
// megabytes would cost every remote that shows it as much.
constexpr std::size_t kMaxArtBytes = 4 * 1024 * 1024;

// The music library (version 6, sdk/plugin_abi.h): browse, search and add by
// id. Each is SendMessage(main, WM_USER, record*, IPC_LIBRARY_...) and is
// answered at once, on the player's thread, from the player's own library
// connection: a query answers within a few milliseconds at 100,000 tracks
// (its p99 is about 3 ms on a warm file), so a page may ask it while it is
// being built. A player without a library (none configured, or its file
// broken) answers 0, as every player before version 6 does; so 0 always
// means "no library".
constexpr LPARAM IPC_LIBRARY_ARTISTS = 3040;  // libraryQueryStruct*: text, album unused
constexpr LPARAM IPC_LIBRARY_ALBUMS = 3041;   // libraryQueryStruct*: text the artist
constexpr LPARAM IPC_LIBRARY_TRACKS = 3042;   // libraryQueryStruct*: text the artist, album
constexpr LPARAM IPC_LIBRARY_FOLDER = 3043;   // libraryQueryStruct*: text the folder ("" the roots)
constexpr LPARAM IPC_LIBRARY_SEARCH = 3044;   // libraryQueryStruct*: text what was typed
constexpr LPARAM IPC_LIBRARY_ADD = 3045;      // libraryAddStruct*
// A library whose file could not serve, rebuilt on request, and the question
// that tells a window or a remote whether to offer it (below).
constexpr LPARAM IPC_LIBRARY_REBUILD = 3046;  // wParam 0
constexpr LPARAM IPC_LIBRARY_STATE = 3047;    // libraryStateStruct* or 0

// What a query answers: 1 answered (rows given, total set); 0 no library.
constexpr LRESULT IPC_LIBRARY_ANSWERED = 1;
constexpr LRESULT IPC_LIBRARY_NONE = 0;
// What IPC_LIBRARY_ADD answers besides those: no track has that id; the
// playlist holds all it can.
constexpr LRESULT IPC_LIBRARY_UNKNOWN_ID = -1;
constexpr LRESULT IPC_LIBRARY_PLAYLIST_FULL = -2;

// The library's states, as IPC_LIBRARY_STATE answers them and as
// IPC_LIBRARY_REBUILD found the library: 0 (IPC_LIBRARY_NONE) there is no
// library at all (none was configured; every player before these
// operations answers 0 too).
constexpr LRESULT IPC_LIBRARY_SERVING = 1;  // open, or opening; a first scan may be under way
// Its file could not serve (damaged, locked by another program, a full or
// read-only disk): the queries answer IPC_LIBRARY_NONE until it is rebuilt.
constexpr LRESULT IPC_LIBRARY_UNAVAILABLE = 2;
// A rebuild's first scan is under way: the queries answer what it found so
// far (IPC_LIBRARY_NONE for the moment the new file takes to open).
constexpr LRESULT IPC_LIBRARY_REBUILDING = 3;

// IPC_LIBRARY_REBUILD rebuilds an unavailable library: its file is moved
// aside (FILE.broken, where a person may still look at it) and a new one is
// made and scanned from the library folders the player knows; the scan's
// progress shows as at a first scan, in what the queries answer. It answers
// the state it found: IPC_LIBRARY_UNAVAILABLE when it started the rebuild;
// IPC_LIBRARY_REBUILDING (one is under way), IPC_LIBRARY_SERVING (a library
// that serves keeps its index: rebuilding it would only cost a whole scan)
// or IPC_LIBRARY_NONE when it did nothing.
//
// IPC_LIBRARY_STATE answers the state and changes nothing; when wParam
// points to a record and the library is unavailable, reason says why, as
// the library told it once on standard error ("file is not a database").
constexpr std::size_t kLibraryReasonCapacity = 256;
struct libraryStateStruct {
  char reason[kLibraryReasonCapacity];  // set by the player: terminated, "" unless unavailable
};

// The most rows one query gives, whatever limit asks.
constexpr long long kLibraryMaxRows = 1000;

enum libraryRowKind : int {
  LIBRARY_ROW_TRACK = 0,
  LIBRARY_ROW_ARTIST = 1,
  LIBRARY_ROW_ALBUM = 2,
  LIBRARY_ROW_FOLDER = 3,
};

// One row of an answer, handed to the asker's callback. Every text belongs
// to the player, is UTF-8 and terminated, never null (an absent tag is ""),
// and is valid only during the callback: copy what you keep.
//   track:  library_id, path, artist .. genre, track, disc, year, length_ms
//           (-1 unknown), unreadable
//   artist: name, tracks            album: name, year (0 none), tracks
//   folder: path (a subfolder that holds music, or a library folder)
struct libraryRowStruct {
  int kind;  // libraryRowKind
  long long library_id;
  const char* path;
  const char* name;
  const char* artist;
  const char* album_artist;
  const char* album;
  const char* title;
  const char* genre;
  int track, disc, year;
  int length_ms;
  int unreadable;
  long long tracks;
};

// A query. The asker owns the record and its texts; the player reads text,
// album, offset and limit, calls row for each row in order (from offset on,
// at most limit of them: limit <= 0 or above kLibraryMaxRows means
// kLibraryMaxRows; a negative offset is 0), and sets total to how many rows
// the whole answer has. A folder answers its subfolders first, then its
// tracks. row is called on the asker's thread before SendMessage returns;
// it must not call the player.
struct libraryQueryStruct {
  const char* text;   // null reads as ""
  const char* album;  // null reads as ""
  long long offset;
  long long limit;
  void (*row)(void* context, const libraryRowStruct* row);  // may be null: total only
  void* context;
  long long total;  // set by the player
};

// IPC_LIBRARY_ADD appends the track with library_id to the end of the
// playlist and sets position to its entry (the playlist's last); answers
// IPC_LIBRARY_ANSWERED, IPC_LIBRARY_NONE, IPC_LIBRARY_UNKNOWN_ID or
// IPC_LIBRARY_PLAYLIST_FULL. The current entry and playback stay as they
// were. The track is appended at once, even while a folder added before is
// still being expanded in the background: its position is the answer.
struct libraryAddStruct {
  long long library_id;
  int position;  // set by the player
};
