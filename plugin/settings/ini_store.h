// Where the settings file is, and its four key operations. Every settings
// group derives virtually from IniStore, so the one PluginState holds exactly
// one of it and every group reads and writes its own keys of the one file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class IniStore {
 public:
  static constexpr const char* kSection = "Winamp Quelvar";

  // The folder of the settings file, ending with '/'; empty until set.
  void SetDirectory(std::string_view directory);
  void SetFileName(std::string_view file_name);
  const std::string& Directory() const { return directory_; }
  const std::string& FileName() const { return file_name_; }
  // Directory followed by file name.
  std::string FilePath() const;

  // The key's value as a signed decimal; 0 when the key or file is missing.
  int ReadInt(const char* key) const;
  // At most size - 1 bytes of the value; empty when missing. REQUIRES: size > 0.
  std::string ReadString(const char* key, std::size_t size) const;
  // Writes are atomic; a failure loses only that write.
  void WriteInt(const char* key, int value) const;
  void WriteString(const char* key, std::string_view value) const;

 protected:
  IniStore() = default;
  ~IniStore() = default;

 private:
  std::string directory_;
  std::string file_name_;
};
