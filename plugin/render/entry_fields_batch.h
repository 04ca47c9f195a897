// The fields of playlist entries asked of the player a run at a time
// (IPC_GET_ENTRY_FIELDS), for the song pages. bench/run.sh, "playlist
// 10,000, XML": one operation per kRunLength songs in place of four
// questions per song took that page from 1,038 to 833 instructions per song
// under callgrind, and from 0.63x to 0.88x nginx's answers per second with
// wrk at 8 connections. A player that does not know the
// operation answers 0 to the first run asked; supported() is then false and
// the pages ask their four questions per song as before.
//
// Thread: the player's. REQUIRES: nothing changes the playlist while the
// batch is in use (one batch per page; the records' file names are the
// player's).
#pragma once

#include <vector>

#include "platform/types.h"
#include "sdk/player_operations.h"

class EntryFieldsBatch {
 public:
  // Entries asked for at once: enough that the operation's own cost is
  // spread thin, few enough that the records stay in the processor's cache.
  static constexpr int kRunLength = 32;

  // fields: entryFieldsBlock::fields. kept: the records kept from page to
  // page (RenderCache), taken for the batch's life and given back when it
  // goes; a batch made meanwhile (a page built from a nested loop) makes its
  // own. REQUIRES: kept outlives the batch.
  EntryFieldsBatch(HWND player, unsigned fields, std::vector<entryFieldsRecord>& kept);
  ~EntryFieldsBatch();
  EntryFieldsBatch(const EntryFieldsBatch&) = delete;
  EntryFieldsBatch& operator=(const EntryFieldsBatch&) = delete;

  // Whether the player answers the operation; asks it (the run at first)
  // when not known yet.
  bool supported(int first) {
    if (support_ == Support::kUnknown) Ask(first);
    return support_ == Support::kYes;
  }
  // The record of entry index, asking the player for the run from index on
  // when it is not among the last run's; null outside the playlist (or when
  // the player does not answer the operation). Entries are best taken in
  // rising order. Inline for a record of the last run, as most are:
  // bench/run.sh, "playlist 10,000, XML", 677 instructions per song under
  // callgrind against 697 with a call per song.
  const entryFieldsRecord* At(int index) {
    if (support_ == Support::kYes && index >= first_ && index - first_ < filled_)
      return &records_[static_cast<std::size_t>(index - first_)];
    return AskFor(index);
  }

 private:
  // At for an entry not in the last run.
  const entryFieldsRecord* AskFor(int index);
  // Asks for the run from first on; false when the player does not answer.
  bool Ask(int first);

  HWND player_;
  unsigned fields_;
  std::vector<entryFieldsRecord>& kept_;
  std::vector<entryFieldsRecord> records_;
  enum class Support { kUnknown, kYes, kNo } support_ = Support::kUnknown;
  int first_ = 0;   // the last run's first entry
  int filled_ = 0;  // and how many records it filled
};
