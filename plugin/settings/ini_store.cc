#include "plugin/settings/ini_store.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/profile.h"

void IniStore::SetDirectory(std::string_view directory) { directory_.assign(directory); }

void IniStore::SetFileName(std::string_view file_name) { file_name_.assign(file_name); }

std::string IniStore::FilePath() const { return directory_ + file_name_; }

std::string IniStore::KeyPath() const {
  return staging_path_.empty() ? FilePath() : staging_path_;
}

int IniStore::ReadInt(const char* key) const {
  return platform::GetPrivateProfileInt(kSection, key, 0, KeyPath().c_str());
}

std::string IniStore::ReadString(const char* key, std::size_t size) const {
  if (size == 0) return std::string();
  std::vector<char> buffer(size, '\0');
  std::size_t length =
      platform::GetPrivateProfileString(kSection, key, "", buffer.data(), size, KeyPath().c_str());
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
  platform::WritePrivateProfileString(kSection, key, line.c_str(), KeyPath().c_str());
}

IniStore::SaveBatch::SaveBatch(const IniStore& store) : store_(store) {
  if (!store_.staging_path_.empty()) return;  // joins the open batch
  std::string target = store_.FilePath();
  struct stat info{};
  // Stage beside what a symbolic link points to, so the link stays a link.
  if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    target = platform::ResolvePath(target.c_str());
    if (target.empty()) return;
  }
  const std::string staging = target + kStagingSuffix;
  bool staged = false;
  if (::stat(target.c_str(), &info) != 0) {
    // No file yet: the writes build the first one from nothing. A staging
    // file left by a killed save must not be taken for it.
    staged = errno == ENOENT && (::unlink(staging.c_str()) == 0 || errno == ENOENT);
  } else if (S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) {
    // (A file made read-only is not staged: each write then fails alone.)
    std::string contents;
    staged = platform::ReadWholeFile(target.c_str(), &contents) &&
             platform::ReplaceFileAtomically(staging.c_str(), contents);
    if (staged) {
      // The published file keeps the owner (where allowed) and permissions.
      if (::chown(staging.c_str(), info.st_uid, info.st_gid) != 0) {
        // Not ours to give away (a plain user); the contents still count.
      }
      staged = ::chmod(staging.c_str(), info.st_mode & 07777) == 0;
    }
  }
  // Anything else in the file's place: each write fails or succeeds alone.
  if (!staged) return;
  target_ = target;
  store_.staging_path_ = staging;
}

IniStore::SaveBatch::~SaveBatch() {
  if (!target_.empty()) store_.staging_path_.clear();
}

bool IniStore::SaveBatch::Commit() {
  if (target_.empty()) return true;  // joined another batch, or wrote directly
  const std::string staging = store_.staging_path_;
  store_.staging_path_.clear();
  const std::string target = std::move(target_);
  target_.clear();
  // Every write was an atomic replacement of the staging file, so what is
  // renamed here is always a whole file. Nothing written at all (every write
  // failed) leaves no staging file and the old settings file stands.
  if (platform::StatPath(staging.c_str()) != platform::PathKind::kFile) return false;
  return std::rename(staging.c_str(), target.c_str()) == 0;
}
