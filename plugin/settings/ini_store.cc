#include "plugin/settings/ini_store.h"

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/profile.h"

namespace {

// The settings file's text, or empty with *refusal saying why it was not
// read. A missing file is no refusal: the writes build the first one.
std::string ReadSettingsText(const std::string& path, std::string* refusal) {
  std::string contents;
  if (platform::ReadRegularFile(path.c_str(), IniStore::kMaxFileBytes, &contents)) return contents;
  const int error = errno;
  if (error != ENOENT) {
    *refusal = error == EFBIG
                   ? "it is larger than " + std::to_string(IniStore::kMaxFileBytes) + " bytes"
               : error == EINVAL ? std::string("it is not a regular file")
                                 : std::string(std::strerror(error));
  }
  return std::string();
}

}  // namespace

void IniStore::SetDirectory(std::string_view directory) { directory_.assign(directory); }

void IniStore::SetFileName(std::string_view file_name) { file_name_.assign(file_name); }

std::string IniStore::FilePath() const { return directory_ + file_name_; }

IniStore::Snapshot::Snapshot(const IniStore& store)
    : contents_(ReadSettingsText(store.FilePath(), &refusal_)), section_(contents_, kSection) {}

int IniStore::Snapshot::ReadInt(const char* key) const {
  std::string value;
  if (key == nullptr || !section_.Find(key, &value)) return 0;
  return platform::ParseProfileInt(value);
}

std::string IniStore::Snapshot::ReadString(const char* key, std::size_t size) const {
  if (size == 0) return std::string();
  std::string value;
  if (key != nullptr) section_.Find(key, &value);
  value.resize(std::min(size - 1, value.size()));
  // A value is a terminated text: a NUL byte in the file ends it, as the
  // writer, which cuts there, would store it. Otherwise a name read with the
  // NUL would be saved without what follows it and come back another name.
  value.resize(strnlen(value.c_str(), value.size()));
  return value;
}

IniStore::WriteBatch::WriteBatch(IniStore& store) : store_(store), base_(store) {}

void IniStore::WriteBatch::WriteInt(const char* key, int value) {
  char text[kNumberBufferSize];
  std::snprintf(text, sizeof text, "%d", value);
  WriteString(key, text);
}

void IniStore::WriteBatch::WriteString(const char* key, std::string_view value) {
  // A line break would end the value and start a line of its own: a file name
  // or a path set from the web could then plant any key in the file.
  const std::string line(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3))));
  if (key != nullptr && platform::IsWritableProfileEntry(kSection, key, line)) {
    base_.section_.Set(key, line);
  } else if (unwritable_.empty()) {
    unwritable_ = key == nullptr ? std::string("(no key)") : std::string(key);
  }
}

bool IniStore::WriteBatch::Commit(std::string* error) {
  auto fail = [error](std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return false;
  };
  // A key no line can hold is the program's mistake, not the file's; the
  // rest is not published without it, so the file never holds half a save.
  if (!unwritable_.empty()) return fail("the key " + unwritable_ + " cannot be written");
  std::string contents = base_.section_.Text();
  // Nothing changed (or no write took): the file stands, or stays missing.
  if (contents == base_.contents_) return true;
  if (!base_.refusal_.empty()) return fail("the file was not read: " + base_.refusal_);
  // One atomic replacement (through a symbolic link, keeping the file's
  // owner and permissions): a process killed before it leaves the old file
  // whole, one killed after it the new file.
  if (!platform::ReplaceFileAtomically(store_.FilePath().c_str(), contents)) {
    return fail(std::strerror(errno));
  }
  base_.contents_ = std::move(contents);
  return true;
}
