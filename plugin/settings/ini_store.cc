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
  if (staged_ == nullptr) return platform::GetPrivateProfileInt(kSection, key, 0, FilePath().c_str());
  std::string value;
  if (!staged_->Find(key, &value)) return 0;
  return platform::ParseProfileInt(value);
}

std::string IniStore::ReadString(const char* key, std::size_t size) const {
  if (size == 0) return std::string();
  std::vector<char> buffer(size, '\0');
  std::size_t length = 0;
  if (staged_ == nullptr) {
    length = platform::GetPrivateProfileString(kSection, key, "", buffer.data(), size,
                                               FilePath().c_str());
  } else {
    std::string value;
    staged_->Find(key, &value);
    platform::CopyCut(buffer.data(), size - 1, value);
    length = std::min(size - 1, value.size());
  }
  if (length >= size) length = size - 1;
  // A value is a terminated text: a NUL byte in the file ends it, as the
  // writer, which cuts there, would store it. Otherwise a name read with the
  // NUL would be saved without what follows it and come back another name.
  return std::string(buffer.data(), strnlen(buffer.data(), length));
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
  if (staged_ == nullptr) {
    platform::WritePrivateProfileString(kSection, key, line.c_str(), FilePath().c_str());
  } else if (key != nullptr && platform::IsWritableProfileEntry(kSection, key, line)) {
    staged_->Set(key, line);
  }
}

IniStore::SaveBatch::SaveBatch(const IniStore& store) : store_(store) {
  if (store_.staged_ != nullptr) return;  // joins the open batch
  const std::string target = store_.FilePath();
  struct stat info{};
  if (::stat(target.c_str(), &info) != 0) {
    // No file yet: the writes build the first one from nothing.
    if (errno != ENOENT) return;
  } else if (!S_ISREG(info.st_mode) ||
             ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 ||
             !platform::ReadWholeFile(target.c_str(), &original_)) {
    // Anything else in the file's place, or a file that may not be written
    // or read: each write fails or succeeds alone.
    return;
  }
  editor_ = std::make_unique<platform::ProfileSectionEditor>(original_, kSection);
  open_ = true;
  store_.staged_ = editor_.get();
}

IniStore::SaveBatch::~SaveBatch() {
  if (open_) store_.staged_ = nullptr;
}

bool IniStore::SaveBatch::Commit() {
  if (!open_) return true;  // joined another batch, or wrote directly
  open_ = false;
  store_.staged_ = nullptr;
  const std::string contents = editor_->Text();
  editor_.reset();
  // Nothing changed (or no write took): the file stands, or stays missing.
  if (contents == original_) return true;
  // One atomic replacement (through a symbolic link, keeping the file's
  // owner and permissions): a process killed before it leaves the old file
  // whole, one killed after it the new file.
  return platform::ReplaceFileAtomically(store_.FilePath().c_str(), contents);
}
