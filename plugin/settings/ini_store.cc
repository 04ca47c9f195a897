#include "plugin/settings/ini_store.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/file.h"
#include "platform/profile.h"

void IniStore::SetDirectory(std::string_view directory) { directory_.assign(directory); }

void IniStore::SetFileName(std::string_view file_name) { file_name_.assign(file_name); }

std::string IniStore::FilePath() const { return directory_ + file_name_; }

std::string IniStore::StagingPath() const { return FilePath() + kStagingSuffix; }

std::string IniStore::KeyPath() const { return batch_active_ ? StagingPath() : FilePath(); }

int IniStore::ReadInt(const char* key) const {
  return platform::GetPrivateProfileInt(kSection, key, 0, KeyPath().c_str());
}

std::string IniStore::ReadString(const char* key, std::size_t size) const {
  if (size == 0) return std::string();
  std::vector<char> buffer(size, '\0');
  std::size_t length =
      platform::GetPrivateProfileString(kSection, key, "", buffer.data(), size, KeyPath().c_str());
  if (length >= size) length = size - 1;
  return std::string(buffer.data(), length);
}

void IniStore::WriteInt(const char* key, int value) const {
  char text[kNumberBufferSize];
  std::snprintf(text, sizeof text, "%d", value);
  WriteString(key, text);
}

void IniStore::WriteString(const char* key, std::string_view value) const {
  // A line break would end the value and start a line of its own: a file name
  // or a path set from the web could then plant any key in the file.
  std::string line(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3))));
  platform::WritePrivateProfileString(kSection, key, line.c_str(), KeyPath().c_str());
}

IniStore::SaveBatch::SaveBatch(const IniStore& store) : store_(store) {
  if (store_.batch_active_) return;  // nested: the outer batch owns the staging file
  const std::string path = store_.FilePath();
  const std::string staging = store_.StagingPath();
  switch (platform::StatPath(path.c_str())) {
    case platform::PathKind::kNone:
      // No file yet: the writes build the first one from nothing. A staging
      // file left by a killed save must not be taken for it.
      if (::unlink(staging.c_str()) == 0 || platform::StatPath(staging.c_str()) ==
                                                platform::PathKind::kNone) {
        staged_ = true;
      }
      break;
    case platform::PathKind::kFile: {
      std::string contents;
      staged_ = platform::ReadWholeFile(path.c_str(), &contents) &&
                platform::WriteWholeFile(staging.c_str(), contents);
      break;
    }
    default:
      break;  // a folder or something odd in its place: let each write fail alone
  }
  store_.batch_active_ = staged_;
}

IniStore::SaveBatch::~SaveBatch() {
  if (staged_) store_.batch_active_ = false;
}

bool IniStore::SaveBatch::Commit() {
  if (!staged_) return true;  // the writes went straight to the file
  store_.batch_active_ = false;
  staged_ = false;
  const std::string staging = store_.StagingPath();
  // Every write was an atomic replacement of the staging file, so what is
  // renamed here is always a whole file. Nothing written at all (every write
  // failed) leaves no staging file and the old settings file stands.
  if (platform::StatPath(staging.c_str()) != platform::PathKind::kFile) return false;
  return std::rename(staging.c_str(), store_.FilePath().c_str()) == 0;
}
