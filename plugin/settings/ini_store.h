// Where the settings file is, and its four key operations. The plug-in holds
// one, in its Settings; every record is loaded and saved through it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/profile.h"

class IniStore {
 public:
  static constexpr const char* kSection = "Winamp Quelvar";
  // Room for the "%d" of any int and its terminator.
  static constexpr std::size_t kNumberBufferSize = 32;
  // The largest settings file read. A full one (every list at its load
  // limit) is well below it; anything larger is not this plug-in's file, and
  // reading it whole would cost the player's thread and memory.
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

  // The folder of the settings file, ending with '/'; empty until set.
  void SetDirectory(std::string_view directory);
  void SetFileName(std::string_view file_name);
  const std::string& Directory() const { return directory_; }
  const std::string& FileName() const { return file_name_; }
  // Directory followed by file name.
  std::string FilePath() const;

  // Every read and write goes through a SaveBatch: one made for the call
  // alone when none is open, so each stands for a read of the file (bounded
  // as the batch says) or one atomic replacement of it.

  // The key's value as a signed decimal; 0 when the key or file is missing.
  int ReadInt(const char* key) const;
  // At most size - 1 bytes of the value, up to its first NUL byte; empty when
  // missing. REQUIRES: size > 0.
  std::string ReadString(const char* key, std::size_t size) const;
  // A value cannot hold a line break in this file format: it is cut at its
  // first CR or LF (or NUL), so no value can add lines, keys or sections to
  // the file. A failure loses the write (see SaveBatch::Commit).
  void WriteInt(const char* key, int value) const;
  void WriteString(const char* key, std::string_view value) const;

  // Makes a run of reads and writes land in the file all together or not at
  // all: the constructor reads the settings file, every later write and read
  // goes to that copy in memory, and Commit writes it back in one atomic
  // replacement (beside the file a symbolic link points to, with the file's
  // owner and permissions). A process killed in between leaves the old file
  // whole, and a save of many keys costs one write of the file, not one per
  // key. A batch made while another is open joins it.
  //
  // Only a regular file of at most kMaxFileBytes is read. Any other file in
  // its place (too large, a device, a folder, unreadable) is refused: the
  // batch reads as an empty file, and Commit never replaces it.
  class SaveBatch {
   public:
    explicit SaveBatch(const IniStore& store);
    // Without Commit the settings file is unchanged.
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Why the file was refused, or empty when it was read (or is missing).
    // Always empty for a batch that joined another.
    const std::string& refusal() const { return refusal_; }
    // Publishes the batch's writes; nothing is written when they change
    // nothing. False, with the reason in *error (when given) and the old file
    // unchanged, when the file was refused or could not be written.
    bool Commit(std::string* error = nullptr);

   private:
    const IniStore& store_;
    bool open_ = false;     // this batch (not one it joined) is collecting
    std::string refusal_;
    std::string original_;  // the file as it was read
    std::unique_ptr<platform::ProfileSectionEditor> editor_;  // it with the batch's writes
  };

 private:
  std::string directory_;
  std::string file_name_;
  mutable platform::ProfileSectionEditor* staged_ = nullptr;  // the open batch's, or null
};
