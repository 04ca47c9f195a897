// The settings group of the three lists and the four flags about them.
#pragma once

#include "plugin/lists/block_list.h"
#include "plugin/lists/login_list.h"
#include "plugin/lists/song_queue.h"
#include "plugin/settings/ini_store.h"

class PlayLists : public virtual IniStore {
 public:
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

  // CLEAR_SONG_QUEUE .. SAVE_LOGIN, then BLOCK (read from the end), USER (only
  // while bLoginSaved, read from the end), QUEUE (front to back). Loading only
  // adds to the lists. A missing BLOCK%d key adds the empty name, a missing
  // USER%d 255.255.255.255, a missing QUEUE%d position 0.
  void Load();
  // BLOCK keys only while bPermBlock, USER keys only while bLoginSaved, the
  // queue always. Keys are never deleted.
  void Save() const;

 protected:
  PlayLists() = default;
  ~PlayLists() = default;
};
