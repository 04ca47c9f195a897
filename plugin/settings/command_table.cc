#include "plugin/settings/command_table.h"

#include <cstdio>

#include "platform/text.h"

namespace {

// "COMMAND%d_ACTIVE".
std::string FlagKey(int id) {
  char key[IniStore::kNumberBufferSize + 16];
  std::snprintf(key, sizeof key, "COMMAND%d_ACTIVE", id);
  return std::string(key);
}

}  // namespace

const char* CommandName(int id) {
  return (id >= 0 && id < CommandTable::kCommandCount) ? kCommandNames[id].name.data() : "";
}

CommandTable::CommandTable() {
  for (int id = 0; id < kCommandCount; ++id) {
    CommandEntry& entry = entries_[id];
    // Before a settings file says otherwise every command works: a first
    // start must answer its requests.
    entry.enabled = true;
    entry.id = id;
    platform::CopyCut(entry.name, sizeof entry.name - 1, kCommandNames[id].name);
  }
}

int CommandTable::FindCommand(std::string_view name) const {
  for (const CommandNaming& command : kCommandNames) {
    if (command.name.size() == name.size() && platform::EqualsNoCase(name, command.name)) {
      return command.id;
    }
  }
  return -1;
}

int CommandTable::SetEnabled(std::string_view name, bool enabled, IniStore& file,
                             std::string* error) {
  const int id = FindCommand(name);
  if (id < 0) return -1;
  entries_[id].enabled = enabled;
  StoreFlag(id, file, error);
  return id;
}

bool CommandTable::StoreFlag(int id, IniStore& file, std::string* error) const {
  if (id < 0 || id >= kCommandCount) return false;
  // The one key replaces the file at once, the rest of the file as it was.
  IniStore::WriteBatch batch(file);
  batch.WriteInt(FlagKey(id).c_str(), entries_[id].enabled ? 1 : 0);
  return batch.Commit(error);
}

void CommandTable::LoadFlags(const IniStore::Snapshot& file) {
  // COMMAND_NUM may name more flags than there are commands; those have no
  // entry to go to and are not read.
  const int stored = file.ReadInt("COMMAND_NUM");
  for (int id = 0; id < stored && id < kCommandCount; ++id) {
    entries_[id].enabled = file.ReadInt(FlagKey(id).c_str()) != 0;
  }
}

void CommandTable::SaveFlags(IniStore::WriteBatch& file) const {
  for (int id = 0; id < kCommandCount; ++id) {
    file.WriteInt(FlagKey(id).c_str(), entries_[id].enabled ? 1 : 0);
  }
  file.WriteInt("COMMAND_NUM", kCommandCount);
}
