#include "plugin/settings/settings.h"

#include <cstdio>

#include "platform/file.h"

#include "plugin/settings/settings_fields.h"

Settings::Settings() { file.SetFileName(kSettingsFileName); }

void Settings::LoadAll() {
  // A save that a killed player left half done is only ever a temporary
  // file beside the settings file; nothing will rename it into place now.
  platform::RemoveStaleTemporaries(file.FilePath().c_str());
  // From one snapshot, so the file is read once for all its keys rather than
  // once for each (the lists alone can be thousands); loading writes nothing.
  const IniStore::Snapshot snapshot(file);
  if (!snapshot.refusal().empty()) {
    std::fprintf(stderr,
                 "Quelvar: the settings file %s was not read (%s); the settings start from their "
                 "defaults and the file is not saved over\n",
                 file.FilePath().c_str(), snapshot.refusal().c_str());
  }
  LoadFields(*this, snapshot);
}

bool Settings::SaveAll(std::string* error) {
  // Staged and published at once: a player killed in the middle of a save
  // keeps its last complete settings rather than half of the new ones.
  IniStore::WriteBatch batch(file);
  SaveFields(*this, batch);
  return batch.Commit(error);
}
