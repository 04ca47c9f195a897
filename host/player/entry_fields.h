// The player's answer to IPC_GET_ENTRY_FIELDS: the fields of a run of
// playlist entries in one operation, where a page would otherwise ask four
// questions per entry (bench/run.sh, "playlist 10,000, XML": this is what
// takes the player's answers from about 14% of that page's time).
#pragma once

#include "host/player/player_core.h"
#include "platform/types.h"
#include "sdk/player_operations.h"

namespace host {

// Fills block.records for the entries block.first on, as the operation's
// contract in sdk/player_operations.h says, each entry's tags looked up once
// (read as the single questions would read them). Returns 1 (answered).
// Thread: the player's.
LRESULT AnswerEntryFields(PlayerCore& core, entryFieldsBlock& block);

}  // namespace host
