// The 22 web commands: their fixed ids (part of the settings file and the
// settings form), names, and enabled flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugin/settings/ini_store.h"

enum CommandId : int {
  CMD_PLAY = 0, CMD_STOP = 1, CMD_NEXT = 2, CMD_PREV = 3, CMD_QUEUE = 4,
  CMD_CURRENT = 5, CMD_SHOW_QUEUE = 6, CMD_PLAYLIST = 7, CMD_BLOCK = 8,
  CMD_SHOW_BLOCK = 9, CMD_CONNECT = 10, CMD_LOAD = 11, CMD_PAUSE = 12,
  CMD_SHUFFLE = 13, CMD_REPEAT = 14, CMD_LOGOUT = 15, CMD_REMOVE_QUEUE = 16,
  CMD_REMOVE_BLOCK = 17, CMD_CLEAR_PLAYLIST = 18, CMD_REMOVE = 19,
  CMD_VOLUME = 20, CMD_SETTINGS = 21,
};

struct CommandEntry {
  bool enabled;
  std::int32_t id;
  char name[28];
};

// A plain record: the settings table (settings_fields.h) loads and saves the
// flags through LoadFlags and SaveFlags.
class CommandTable {
 public:
  static constexpr int kCommandCount = 22;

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
  // whole text must match.
  int FindCommand(std::string_view name) const;
  // Sets the flag of the command named name, stores it in file at once
  // (StoreFlag) and returns its id; -1 and nothing written when none matches.
  int SetEnabled(std::string_view name, bool enabled, const IniStore& file);
  // Writes COMMAND<id>_ACTIVE with the entry's flag, that one key alone in an
  // atomic replacement of the file (or in the save batch open on it). False
  // when the file could not be written. REQUIRES: 0 <= id < 22.
  bool StoreFlag(int id, const IniStore& file) const;

  // COMMAND_NUM, then as many COMMAND%d_ACTIVE as it covers (at most 22).
  void LoadFlags(const IniStore& file);
  // All 22 flags, then COMMAND_NUM=22.
  void SaveFlags(const IniStore& file) const;

 private:
  std::array<CommandEntry, kCommandCount> entries_;
};

// The name of command id, or "" outside 0..21.
const char* CommandName(int id);
