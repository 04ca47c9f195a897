// The player's answers to the library's operations (IPC_LIBRARY_... of
// sdk/player_operations.h), asked of the library's queries on the player's
// thread: each is within LibraryQueries::kQueryBudget, so the answer is
// given before the message returns.
//
// Thread: the player's.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/library/library.h"
#include "host/library/library_queries.h"
#include "platform/types.h"
#include "sdk/player_operations.h"

namespace host {

// Whether operation is one of the library's numbers (3040-3059).
constexpr bool IsLibraryOperation(LPARAM operation) {
  return operation >= 3040 && operation <= 3059;
}

// Answers a query operation (artists, albums, tracks, folder, search) from
// queries into query's callback: IPC_LIBRARY_ANSWERED, or IPC_LIBRARY_NONE
// when queries is null; 0 for an operation no player of this version knows.
LRESULT AnswerLibraryQuery(LibraryQueries* queries, LPARAM operation, libraryQueryStruct& query);

// Appends a track by id with append (which gives the new entry's position,
// or nothing when the playlist is full) and answers IPC_LIBRARY_ADD.
LRESULT AnswerLibraryAdd(LibraryQueries* queries, libraryAddStruct& add,
                         const std::function<std::optional<int>(const std::string&)>& append);

// The library's state (IPC_LIBRARY_STATE), with the reason into record (may
// be null) when it is unavailable. library may be null (none at all);
// rebuilding says whether the player started a rebuild since the library
// last served, and is cleared once it is over.
LRESULT AnswerLibraryState(Library* library, bool* rebuilding, libraryStateStruct* record);

// IPC_LIBRARY_REBUILD: rebuilds library when it is unavailable (and sets
// *rebuilding), and answers the state it found.
LRESULT AnswerLibraryRebuild(Library* library, bool* rebuilding);

}  // namespace host
