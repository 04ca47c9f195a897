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
  // A count key is believed up to this many entries, so a damaged count of
  // two billion costs the start no more than this many look-ups.
  static constexpr int kMaxLoadedEntries = 100000;

  bool bClearQueue = false;
  bool bClearBlock = false;
  bool bPermBlock = false;
  bool bLoginSaved = false;

  BlockList blockList;
  LoginList loginList;
  SongQueue songQueue;

  // BLOCK (read from the end), USER (only while bLoginSaved, read from the
  // end), QUEUE (front to back). Loading only adds to the lists. A count is
  // only an upper bound: of the keys it covers (at most kMaxLoadedEntries),
  // only those the file holds with a value add an entry, so a count larger
  // than the keys there (a hand edit, a damaged file) invents nothing.
  // REQUIRES: the four flags are loaded.
  void LoadEntries(const IniStore::Snapshot& file);
  // BLOCK keys only while bPermBlock, USER keys only while bLoginSaved, the
  // queue always. Keys are never deleted.
  void SaveEntries(IniStore::WriteBatch& file) const;
};
