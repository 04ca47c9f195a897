// Every message number that the player and its plug-ins exchange, and the
// records some of them point to. This header is the player's control
// interface: the player answers these, plug-ins send them.
#pragma once

#include "platform/types.h"

// Window-system messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;  // 1024: player operations, lParam = operation

// Player notices.
constexpr UINT WM_WA_MPEG_EOF = WM_USER + 2;  // 1026: the playing track ended

// Player operations: SendMessage(main, WM_USER, argument, IPC_...).
constexpr LPARAM IPC_DELETE = 101;            // clear the playlist
constexpr LPARAM IPC_ISPLAYING = 104;         // 1 playing, 3 paused, 0 stopped
constexpr LPARAM IPC_GETOUTPUTTIME = 105;     // elapsed ms of the current track
constexpr LPARAM IPC_JUMPTOTIME = 106;        // wParam ms; 0 done, 1 past the end, -1 stopped
constexpr LPARAM IPC_SETPLAYLISTPOS = 121;    // wParam index
constexpr LPARAM IPC_SETVOLUME = 122;         // wParam 0..255, or -666 to read
constexpr LPARAM IPC_GETLISTLENGTH = 124;
constexpr LPARAM IPC_GETLISTPOS = 125;
constexpr LPARAM IPC_GETPLAYLISTFILE = 211;   // wParam index; result const char* or 0
constexpr LPARAM IPC_GET_SHUFFLE = 250;
constexpr LPARAM IPC_GET_REPEAT = 251;
constexpr LPARAM IPC_GETWND = 260;            // wParam IPC_GETWND_PE
constexpr LPARAM IPC_GET_EXTENDED_FILE_INFO = 290;  // wParam extendedFileInfoStruct*
constexpr LPARAM IPC_GET_BASIC_FILE_INFO = 291;     // wParam basicFileInfoStruct*

constexpr WPARAM IPC_GETWND_PE = 1;
constexpr int IPC_SETVOLUME_QUERY = -666;

// Sent to the playlist-editor window: WM_USER, wParam IPC_PE_DELETEINDEX,
// lParam the index (the reverse of the main window's order).
constexpr WPARAM IPC_PE_DELETEINDEX = 104;

// WM_COPYDATA with dwData IPC_PLAYFILE adds a song or a playlist file.
constexpr std::uintptr_t IPC_PLAYFILE = 100;

// WM_COMMAND buttons (wParam; lParam 0).
constexpr WPARAM WINAMP_BUTTON1 = 40044;  // previous
constexpr WPARAM WINAMP_BUTTON2 = 40045;  // play
constexpr WPARAM WINAMP_BUTTON3 = 40046;  // pause / resume
constexpr WPARAM WINAMP_BUTTON4 = 40047;  // stop
constexpr WPARAM WINAMP_BUTTON5 = 40048;  // next
constexpr WPARAM WINAMP_FILE_REPEAT = 40022;
constexpr WPARAM WINAMP_FILE_SHUFFLE = 40023;

struct COPYDATASTRUCT {
  std::uintptr_t dwData;  // IPC_PLAYFILE
  std::uint32_t cbData;   // length of lpData including its terminator
  const void* lpData;     // terminated file name
};

// IPC_GET_EXTENDED_FILE_INFO: the player writes the named field ("artist",
// "title", "album", "track", "year", "comment", "genre") into ret, at most
// retlen - 1 bytes and a terminator.
struct extendedFileInfoStruct {
  const char* filename;
  const char* metadata;
  char* ret;
  std::size_t retlen;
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
