#include "plugin/settings/settings.h"

#include "plugin/settings/settings_fields.h"

Settings::Settings() { file.SetFileName(kSettingsFileName); }

void Settings::LoadAll() {
  // Through a batch, so the file is read once for all its keys rather than
  // once for each (the lists alone can be thousands); nothing is written
  // unless a key changed, and loading changes none.
  IniStore::SaveBatch batch(file);
  LoadFields(*this);
  batch.Commit();
}

bool Settings::SaveAll() const {
  // Staged and published at once: a player killed in the middle of a save
  // keeps its last complete settings rather than half of the new ones.
  IniStore::SaveBatch batch(file);
  SaveFields(*this);
  return batch.Commit();
}
