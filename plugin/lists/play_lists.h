// The settings group of the three lists and the four flags about them.
#pragma once

#include "plugin/lists/block_list.h"
#include "plugin/lists/login_list.h"
#include "plugin/lists/song_queue.h"
#include "plugin/settings/ini_store.h"

class PlayLists : public virtual IniStore {
 public:
  static constexpr std::size_t kBlockNameCapacity = 259;  // BLOCK%d values as read

  bool bClearQueue = false;
  bool bClearBlock = false;
  bool bPermBlock = false;
  bool bLoginSaved = false;

  BlockList blockList;
  LoginList loginList;
  SongQueue songQueue;

  // CLEAR_SONG_QUEUE .. SAVE_LOGIN, then BLOCK (read from the end), USER (only
  // while bLoginSaved, read from the end), QUEUE (front to back). Loading only
  // adds to the lists.
  void Load();
  // BLOCK keys only while bPermBlock, USER keys only while bLoginSaved, the
  // queue always. Keys are never deleted.
  void Save() const;

 protected:
  PlayLists() = default;
  ~PlayLists() = default;
};
