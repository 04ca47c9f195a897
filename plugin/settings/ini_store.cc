#include "plugin/settings/ini_store.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/profile.h"
#include "platform/text.h"

void IniStore::SetDirectory(std::string_view directory) { directory_.assign(directory); }

void IniStore::SetFileName(std::string_view file_name) { file_name_.assign(file_name); }

std::string IniStore::FilePath() const { return directory_ + file_name_; }

int IniStore::ReadInt(const char* key) const {
  if (staged_ == nullptr) {
    SaveBatch alone(*this);
    return ReadInt(key);
  }
  std::string value;
  if (key == nullptr || !staged_->Find(key, &value)) return 0;
  return platform::ParseProfileInt(value);
}

std::string IniStore::ReadString(const char* key, std::size_t size) const {
  if (size == 0) return std::string();
  if (staged_ == nullptr) {
    SaveBatch alone(*this);
    return ReadString(key, size);
  }
  std::string value;
  if (key != nullptr) staged_->Find(key, &value);
  value.resize(std::min(size - 1, value.size()));
  // A value is a terminated text: a NUL byte in the file ends it, as the
  // writer, which cuts there, would store it. Otherwise a name read with the
  // NUL would be saved without what follows it and come back another name.
  value.resize(strnlen(value.c_str(), value.size()));
  return value;
}

void IniStore::WriteInt(const char* key, int value) const {
  char text[kNumberBufferSize];
  std::snprintf(text, sizeof text, "%d", value);
  WriteString(key, text);
}

void IniStore::WriteString(const char* key, std::string_view value) const {
  if (staged_ == nullptr) {
    SaveBatch alone(*this);
    WriteString(key, value);
    alone.Commit();
    return;
  }
  // A line break would end the value and start a line of its own: a file name
  // or a path set from the web could then plant any key in the file.
  const std::string line(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3))));
  if (key != nullptr && platform::IsWritableProfileEntry(kSection, key, line)) {
    staged_->Set(key, line);
  }
}

IniStore::SaveBatch::SaveBatch(const IniStore& store) : store_(store) {
  if (store_.staged_ != nullptr) return;  // joins the open batch
  const std::string target = store_.FilePath();
  if (!platform::ReadRegularFile(target.c_str(), kMaxFileBytes, &original_)) {
    const int error = errno;
    original_.clear();
    // No file yet: the writes build the first one from nothing.
    if (error != ENOENT) {
      refusal_ = error == EFBIG ? "it is larger than " + std::to_string(kMaxFileBytes) + " bytes"
                 : error == EINVAL ? std::string("it is not a regular file")
                                   : std::string(std::strerror(error));
    }
  }
  editor_ = std::make_unique<platform::ProfileSectionEditor>(original_, kSection);
  open_ = true;
  store_.staged_ = editor_.get();
}

IniStore::SaveBatch::~SaveBatch() {
  if (open_) store_.staged_ = nullptr;
}

bool IniStore::SaveBatch::Commit(std::string* error) {
  if (!open_) return true;  // joined another batch, which commits for it
  open_ = false;
  store_.staged_ = nullptr;
  const std::string contents = editor_->Text();
  editor_.reset();
  // Nothing changed (or no write took): the file stands, or stays missing.
  if (contents == original_) return true;
  if (!refusal_.empty()) {
    if (error != nullptr) *error = "the file was not read: " + refusal_;
    return false;
  }
  // One atomic replacement (through a symbolic link, keeping the file's
  // owner and permissions): a process killed before it leaves the old file
  // whole, one killed after it the new file.
  if (platform::ReplaceFileAtomically(store_.FilePath().c_str(), contents)) return true;
  if (error != nullptr) *error = std::strerror(errno);
  return false;
}
