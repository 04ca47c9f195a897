// Files, the few ways the plug-in and the player use them. Each call opens
// and closes the file; nothing is held open between calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends data to the file, creating it when missing. False on failure.
bool AppendToFile(const char* path, std::string_view data);

// Replaces the file's contents with data (creating it). False on failure.
bool WriteWholeFile(const char* path, std::string_view data);

// Writes data to a temporary file beside path, flushes it and renames it over
// path, so readers see the old or the new contents whole. False on failure,
// with the old file untouched.
bool ReplaceFileAtomically(const char* path, std::string_view data);

// Reads the whole file into out. False when it cannot be read.
bool ReadWholeFile(const char* path, std::string* out);

// Reads a file in chunks.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Open(const char* path);
  bool is_open() const { return fd_ >= 0; }
  // Reads up to len bytes: the count, 0 at the end, -1 on error or not open.
  long Read(char* buffer, std::size_t len);
  void Close();

 private:
  int fd_ = -1;
};

enum class PathKind { kNone, kFile, kFolder, kOther };

// What stands at path (following symbolic links).
PathKind StatPath(const char* path);
// True for an existing file or folder.
bool FileOrFolderExists(const char* path);

// The absolute, normalised form of path with symbolic links resolved, as far
// as the path exists (a missing last part is kept); empty on failure.
std::string ResolvePath(const char* path);

}  // namespace platform
