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
