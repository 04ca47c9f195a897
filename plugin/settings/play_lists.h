// The three lists and the four flags about them.
#pragma once

#include "plugin/lists/block_list.h"
#include "plugin/lists/login_list.h"
#include "plugin/lists/song_queue.h"
#include "plugin/settings/ini_store.h"

// A plain record: the settings table (settings_fields.h) loads and saves the
// flags, and the list keys through LoadEntries and SaveEntries.
struct PlayLists {
  static constexpr std::size_t kBlockNameCapacity = 259;  // BLOCK%d values as read
  // USER%d values as read: room for any dotted address and then some.
  static constexpr std::size_t kUserTextCapacity = 259;
  // A count key is believed up to this many entries. Every key read reopens
  // the file, and a missing QUEUE%d key still adds a position, so a damaged
  // count of two billion would hang the start and fill the memory.
  static constexpr int kMaxLoadedEntries = 100000;

  bool bClearQueue = false;
  bool bClearBlock = false;
  bool bPermBlock = false;
  bool bLoginSaved = false;

  BlockList blockList;
  LoginList loginList;
  SongQueue songQueue;

  // BLOCK (read from the end), USER (only while bLoginSaved, read from the
  // end), QUEUE (front to back). Loading only adds to the lists. A missing
  // BLOCK%d key adds the empty name, a missing USER%d 255.255.255.255, a
  // missing QUEUE%d position 0. REQUIRES: the four flags are loaded.
  void LoadEntries(const IniStore::Snapshot& file);
  // BLOCK keys only while bPermBlock, USER keys only while bLoginSaved, the
  // queue always. Keys are never deleted.
  void SaveEntries(IniStore::WriteBatch& file) const;
};
