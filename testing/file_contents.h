// Test support: a file's bytes, and the keys of a settings file, read by the
// tests themselves rather than by the code under test. Header only, no test
// framework needed.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// The whole file, byte for byte; if_missing when it cannot be opened (no such
// file, a folder, no permission).
inline std::string ReadFile(const std::string& path, std::string_view if_missing = "") {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::string(if_missing);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the file's contents with bytes, creating it when missing; false
// when it could not be written whole.
inline bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// Every KEY=value line of a settings file's text, in file order, whatever
// section it stands in: the key is all before the first '=', the value all
// after it, a line's final '\r' dropped. Section lines, comments and other
// lines without '=' are skipped.
inline std::vector<std::pair<std::string, std::string>> SettingLines(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos)
      lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return lines;
}

// The same lines by key, for files of one section; of a key written twice
// the later value.
inline std::map<std::string, std::string> SettingsByKey(const std::string& text) {
  std::map<std::string, std::string> keys;
  for (auto& [key, value] : SettingLines(text)) keys[key] = std::move(value);
  return keys;
}

}  // namespace testing_support
