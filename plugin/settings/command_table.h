// The web commands: their fixed ids (part of the settings file and the
// settings form), names, and enabled flags. The list of ids and names below
// is the one list of commands: the count follows from it, and the handlers
// (commands/command_handlers.cc) are checked against it when they compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "plugin/settings/ini_store.h"

enum CommandId : int {
  CMD_PLAY = 0,
  CMD_STOP = 1,
  CMD_NEXT = 2,
  CMD_PREV = 3,
  CMD_QUEUE = 4,
  CMD_CURRENT = 5,
  CMD_SHOW_QUEUE = 6,
  CMD_PLAYLIST = 7,
  CMD_BLOCK = 8,
  CMD_SHOW_BLOCK = 9,
  CMD_CONNECT = 10,
  CMD_LOAD = 11,
  CMD_PAUSE = 12,
  CMD_SHUFFLE = 13,
  CMD_REPEAT = 14,
  CMD_LOGOUT = 15,
  CMD_REMOVE_QUEUE = 16,
  CMD_REMOVE_BLOCK = 17,
  CMD_CLEAR_PLAYLIST = 18,
  CMD_REMOVE = 19,
  CMD_VOLUME = 20,
  CMD_SETTINGS = 21,
  // The now-playing commands.
  CMD_SEEK = 22,
  CMD_STATUS = 23,
  CMD_MOVE = 24,
  CMD_ART = 25,
  CMD_EVENTS = 26,
  // The library's commands.
  CMD_SEARCH = 27,
  CMD_BROWSE = 28,
  CMD_ADD = 29,
};

struct CommandNaming {
  CommandId id;
  // A literal, so its length is known when the table compiles and the
  // terminating NUL follows it (CommandName gives it as a C text).
  std::string_view name;
};

// Every command, in id order: the index is the id, which the settings file
// and the settings form number their flags by.
inline constexpr CommandNaming kCommandNames[] = {
    {CMD_PLAY, "play"},
    {CMD_STOP, "stop"},
    {CMD_NEXT, "next"},
    {CMD_PREV, "prev"},
    {CMD_QUEUE, "queue"},
    {CMD_CURRENT, "current"},
    {CMD_SHOW_QUEUE, "show_queue"},
    {CMD_PLAYLIST, "playlist"},
    {CMD_BLOCK, "block"},
    {CMD_SHOW_BLOCK, "show_block"},
    {CMD_CONNECT, "connect"},
    {CMD_LOAD, "load"},
    {CMD_PAUSE, "pause"},
    {CMD_SHUFFLE, "shuffle"},
    {CMD_REPEAT, "repeat"},
    {CMD_LOGOUT, "logout"},
    {CMD_REMOVE_QUEUE, "remove_queue"},
    {CMD_REMOVE_BLOCK, "remove_block"},
    {CMD_CLEAR_PLAYLIST, "clear_playlist"},
    {CMD_REMOVE, "remove"},
    {CMD_VOLUME, "volume"},
    {CMD_SETTINGS, "settings"},
    {CMD_SEEK, "seek"},
    {CMD_STATUS, "status"},
    {CMD_MOVE, "move"},
    {CMD_ART, "art"},
    {CMD_EVENTS, "events"},
    {CMD_SEARCH, "search"},
    {CMD_BROWSE, "browse"},
    {CMD_ADD, "add"},
};

// True when every entry of a table keyed by command id stands at its id.
template <class Entry, std::size_t N>
constexpr bool InIdOrder(const Entry (&entries)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(entries[i].id) != i) return false;
  }
  return true;
}
static_assert(InIdOrder(kCommandNames), "a command's name must stand at its id");

struct CommandEntry {
  bool enabled;
  std::int32_t id;
  char name[28];
};

// A plain record: the settings table (settings_fields.h) loads and saves the
// flags through LoadFlags and SaveFlags.
class CommandTable {
 public:
  static constexpr int kCommandCount = static_cast<int>(std::size(kCommandNames));

  // The entry at index i has id i. Every command starts enabled, until a
  // settings file says otherwise.
  CommandTable();

  CommandEntry& operator[](std::size_t id) { return entries_[id]; }
  const CommandEntry& operator[](std::size_t id) const { return entries_[id]; }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // The id whose name equals name without regard to ASCII case, or -1. The
  // whole text must match. Compared against kCommandNames, whose lengths are
  // known when they compile, so a name of another length costs a comparison
  // of two sizes: bench/run.sh, "message page, HTML" (GET /?action=nosuch),
  // 730 instructions fewer per answer under callgrind than a strlen of each
  // of the 30 entries' names per lookup (16,026 to 15,294).
  int FindCommand(std::string_view name) const;
  // Sets the flag of the command named name, stores it in file at once
  // (StoreFlag) and returns its id; -1 and nothing written when none matches.
  // When the store fails the flag stays set in memory and *error (when
  // given) says why; it is left as it was otherwise.
  int SetEnabled(std::string_view name, bool enabled, IniStore& file, std::string* error = nullptr);
  // Writes COMMAND<id>_ACTIVE with the entry's flag, that one key alone in a
  // batch of its own: one atomic replacement of the file, the rest of it as
  // it was. False, with the reason in *error (when given), when the file was
  // refused or could not be written. REQUIRES: 0 <= id < kCommandCount.
  bool StoreFlag(int id, IniStore& file, std::string* error = nullptr) const;

  // COMMAND_NUM, then as many COMMAND%d_ACTIVE as it covers (at most
  // kCommandCount).
  void LoadFlags(const IniStore::Snapshot& file);
  // Every command's flag, then COMMAND_NUM with their count.
  void SaveFlags(IniStore::WriteBatch& file) const;

 private:
  std::array<CommandEntry, kCommandCount> entries_;
};

// The name of command id, or "" for an id no command has.
const char* CommandName(int id);
