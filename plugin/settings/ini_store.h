// Where the settings file is, and the two ways to reach its keys: a Snapshot
// to read them, a WriteBatch to change them. The plug-in holds one store, in
// its Settings; every record is loaded from a snapshot and saved into a
// batch that the caller opens and commits.
//
// Thread: the player's, like the settings.
#pragma once

#include <cstddef>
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

  class WriteBatch;

  // The settings file as it was when the snapshot was made, read once: every
  // key read from it costs no file access. Only a regular file of at most
  // kMaxFileBytes is read. Any other file in its place (too large, a device,
  // a folder, unreadable) is refused: the snapshot reads as an empty file and
  // says why.
  class Snapshot {
   public:
    explicit Snapshot(const IniStore& store);

    // The key's value as a signed decimal; 0 when the key or file is missing.
    int ReadInt(const char* key) const;
    // At most size - 1 bytes of the value, up to its first NUL byte; empty
    // when missing. REQUIRES: size > 0.
    std::string ReadString(const char* key, std::size_t size) const;

    // Why the file was refused, or empty when it was read (or is missing).
    const std::string& refusal() const { return refusal_; }

   private:
    friend class WriteBatch;
    std::string refusal_;   // before contents_: reading the file sets it
    std::string contents_;  // the file as it was read
    platform::ProfileSectionEditor section_;
  };

  // Writes that land in the settings file all together or not at all: the
  // batch starts from the file as it is (a snapshot of it), every write goes
  // to that copy in memory, and Commit writes it back in one atomic
  // replacement (beside the file a symbolic link points to, with the file's
  // owner and permissions). A process killed in between leaves the old file
  // whole, and a save of many keys costs one write of the file, not one per
  // key. Other keys and lines of the file are kept.
  class WriteBatch {
   public:
    // Reads the file, refusing what a Snapshot refuses. The store must
    // outlive the batch.
    explicit WriteBatch(IniStore& store);
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // A value cannot hold a line break in this file format: it is cut at its
    // first CR or LF (or NUL), so no value can add lines, keys or sections
    // to the file. A key or value the file cannot hold (see
    // platform::IsWritableProfileEntry) makes Commit fail.
    void WriteInt(const char* key, int value);
    void WriteString(const char* key, std::string_view value);

    // Publishes the writes so far; nothing is written when they change
    // nothing. False, with the reason in *error (when given) and the old file
    // unchanged, when the file was refused, a write could not be taken or
    // the file could not be written. After a Commit that succeeded the
    // batch goes on from what it wrote. Without Commit the file is unchanged.
    bool Commit(std::string* error = nullptr);

   private:
    IniStore& store_;
    Snapshot base_;           // the file as read (or last committed), with the writes
    std::string unwritable_;  // the first key no write could take, or empty
  };

 private:
  std::string directory_;
  std::string file_name_;
};
