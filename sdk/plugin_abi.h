// The one C interface between the player and a general-purpose plug-in.
//
// The plug-in library exports winampGetGeneralPurposePlugin, which returns the
// address of its static record (never null, the same record every time). The
// player checks version, fills hwndParent and hDllInstance, then calls init
// once, config on the user's request and quit once before unloading. All three
// run on the player's user-interface thread.
//
// What each version of the player's API added. The record and GPPHDR_VER
// have not changed since version 1, so every plug-in built for it still
// loads; what came later is new messages only, which an older plug-in never
// sends and passes on untouched when it hooks the main window.
//
//   1  The record and its export; the operations, buttons, records and the
//      end-of-track notice of sdk/player_operations.h: transport, playlist
//      position and length, file names, tags and lengths, volume with the
//      -666 question, shuffle and repeat, clear, add by copy-data, the
//      playlist editor and its delete, the time and IPC_JUMPTOTIME.
//   2  The change notice, WM_PLAYER_CHANGED (sdk/change_notice.h): the
//      player announces what changed, once a loop round, whoever changed it.
//   3  The now-playing operations, numbers from 3000:
//      IPC_SEEKWITHINTRACK, a seek that refuses a time outside the song or a
//      stream that cannot seek and says which; IPC_GETPLAYLISTGENERATION,
//      a number that changes with the playlist's entries;
//      IPC_MOVEPLAYLISTENTRY, an entry moved to another position;
//      IPC_GET_ART, an entry's picture read on the player's workers, and
//      kChangedArt in the notice.
//   4  IPC_GET_ENTRY_FIELDS (3020): the tags and lengths of a run of
//      playlist entries in one operation, for pages that list many. A
//      plug-in asks it first and falls back on the questions of version 1
//      when the player answers 0. Numbers 3021-3029 are kept for what
//      else rows of the playlist need.
//   5  What comes next, IPC_GET_NEXT_ENTRY: the entry that would
//      play after the playing track, asked ahead of its end and answered
//      without side effects, by a plug-in's hook where it takes over the
//      track advance, else by the player.
//   6  (this one) The library: IPC_LIBRARY_ARTISTS, _ALBUMS, _TRACKS, _FOLDER and
//      _SEARCH answer rows through a callback of the asker's, and
//      IPC_LIBRARY_ADD appends a track by its library id and answers its
//      position (sdk/player_operations.h, numbers 3040-3059);
//      IPC_LIBRARY_STATE tells whether the library serves, is unavailable
//      (and why) or is being rebuilt, and IPC_LIBRARY_REBUILD rebuilds an
//      unavailable one.
//
#pragma once

#include "platform/types.h"

#define GPPHDR_VER 0x10

extern "C" {

struct winampGeneralPurposePlugin {
  int version;              // GPPHDR_VER
  const char* description;  // static text owned by the plug-in
  int (*init)();            // 0: started; 1: not started
  void (*config)();         // shows the configuration; returns when it closes
  void (*quit)();           // saves and shuts the plug-in down
  HWND hwndParent;          // filled by the player: its main window
  void* hDllInstance;       // filled by the player: the handle dlopen gave
};

using GetGeneralPurposePluginFn = winampGeneralPurposePlugin* (*)();

}  // extern "C"

constexpr const char* kGeneralPurposePluginExport = "winampGetGeneralPurposePlugin";
