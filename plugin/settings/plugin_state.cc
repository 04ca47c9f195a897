#include "plugin/settings/plugin_state.h"

PluginState::PluginState() { SetFileName(kSettingsFileName); }

PluginState::~PluginState() = default;

void PluginState::LoadAll() {
  // Through a batch, so the file is read once for all its keys rather than
  // once for each (the lists alone can be thousands); nothing is written
  // unless a key changed, and loading changes none.
  SaveBatch batch(*this);
  AccessSettings::Load();
  HttpServer::Load();
  DialogState::Load();
  PlayLists::Load();
  CommandTable::Load();
  ResponseSettings::Load();
  batch.Commit();
}

void PluginState::SaveAll() const {
  // Staged and published at once: a player killed in the middle of a save
  // keeps its last complete settings rather than half of the new ones.
  SaveBatch batch(*this);
  AccessSettings::Save();
  HttpServer::Save();
  DialogState::Save();
  PlayLists::Save();
  CommandTable::Save();
  ResponseSettings::Save();
  batch.Commit();
}
