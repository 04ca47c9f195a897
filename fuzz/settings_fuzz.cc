// The settings file as the plug-in loads it at start: any contents load, and
// what was loaded survives a save and the next load unchanged (the one loss
// by rule: an extended format without a valid token loads as the default).

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "fuzz/fuzz_report.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "plugin/settings/plugin_state.h"

namespace {

// Lists longer than this are not loaded here: every entry is a key read that
// reopens the file, so a count in the thousands makes a run crawl. The cap
// the plug-in puts on counts has tests of its own.
constexpr int kMaxCountLoaded = 200;
constexpr const char* kCountKeys[] = {"BLOCK_LEN", "USER_LEN", "QUEUE_LEN"};

std::string g_folder;         // ends with '/'
std::string g_password_tail;  // a cheap password hash, appended to every input

void RemoveFolder() {
  std::error_code ignored;
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

// Everything the settings file holds, as loaded.
struct Loaded {
  bool enabled, require_login, clear_queue, clear_block, perm_block, login_saved, log_enabled;
  std::string user_name, password_hash, stylesheet, log_file, extended_format;
  int port, tab, response_format, time_format;
  std::vector<std::string> blocks;
  std::vector<std::uint32_t> users;
  std::vector<int> queue;
  std::vector<bool> commands;
  std::vector<int> extended_fields;

  bool operator==(const Loaded&) const = default;
};

Loaded Capture(const PluginState& s) {
  Loaded l{s.access.bIsPluginEnabled,
           s.access.bRequireLogin,
           s.lists.bClearQueue,
           s.lists.bClearBlock,
           s.lists.bPermBlock,
           s.lists.bLoginSaved,
           s.response.bLogEnabled,
           s.access.szUserName,
           s.access.PasswordHash(),
           s.response.szStylesheet,
           s.response.szLogFile,
           s.response.szExtendedFormat,
           s.server.nPortNum,
           s.dialog.nTabPos,
           s.response.nResponseFormat,
           s.response.nTimeFormat,
           {},
           {},
           {},
           {},
           {}};
  l.blocks.assign(s.lists.blockList.begin(), s.lists.blockList.end());
  l.users.assign(s.lists.loginList.begin(), s.lists.loginList.end());
  l.queue.assign(s.lists.songQueue.begin(), s.lists.songQueue.end());
  for (const CommandEntry& c : s.commands) l.commands.push_back(c.enabled);
  for (SongField f : s.response.fieldLists.List(INFO_EXTENDED)) l.extended_fields.push_back(f);
  return l;
}

std::string Describe(const Loaded& l) {
  std::string out = "user=" + l.user_name + " port=" + std::to_string(l.port) +
                    " tab=" + std::to_string(l.tab) + " format=" + l.extended_format +
                    " blocks=" + std::to_string(l.blocks.size()) +
                    " users=" + std::to_string(l.users.size()) +
                    " queue=" + std::to_string(l.queue.size()) + " flags=";
  for (bool b : {l.enabled, l.require_login, l.clear_queue, l.clear_block, l.perm_block,
                 l.login_saved, l.log_enabled}) {
    out += b ? '1' : '0';
  }
  out += " commands=";
  for (bool b : l.commands) out += b ? '1' : '0';
  for (const std::string& b : l.blocks) out += "\n  block \"" + fuzz::Printable(b) + "\"";
  return out;
}

Loaded LoadFrom(const std::string& folder) {
  PluginState state;
  state.file.SetDirectory(folder);
  state.LoadAll();
  state.SaveAll();
  return Capture(state);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = "/dev/shm";
  if (!std::filesystem::is_directory(base)) base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/quelvar-settings-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  g_folder = pattern + "/";
  std::atexit(RemoveFolder);
  // Hashing a plain password at the plug-in's cost takes milliseconds; a
  // hash at libsodium's lowest cost, in a second copy of the section (whose
  // keys count only where the first has none), keeps most inputs fast.
  char hash[crypto_pwhash_STRBYTES];
  if (sodium_init() < 0 ||
      crypto_pwhash_str_alg(hash, "fuzz", 4, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    std::exit(1);
  }
  g_password_tail = std::string("\n[Winamp Quelvar]\nPASSWORD=") + hash + "\n";
  return 0;
}

// A CR that does not end a line. The reader takes it as part of a value, but
// a value is cut at its first CR when written (a line break cannot be
// stored), so such a value does not survive a save by rule.
bool HasLoneCr(std::string_view text) {
  for (std::size_t at = text.find('\r'); at != std::string_view::npos;
       at = text.find('\r', at + 1)) {
    if (at + 1 >= text.size() || text[at + 1] != '\n') return true;
  }
  return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string contents =
      std::string(reinterpret_cast<const char*>(data), size) + g_password_tail;
  if (HasLoneCr(contents)) return 0;
  for (const char* key : kCountKeys) {
    std::string value;
    if (platform::FindProfileValue(contents, IniStore::kSection, key, &value) &&
        platform::ParseProfileInt(value) > kMaxCountLoaded) {
      return 0;
    }
  }

  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(g_folder, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  const std::string path = g_folder + PluginState::kSettingsFileName;
  platform::WriteWholeFile(path.c_str(), contents);

  // The first load is from the input; each load then saves, and the next
  // load must find exactly what the previous one had.
  const Loaded first = LoadFrom(g_folder);
  const Loaded second = LoadFrom(g_folder);
  Loaded expected = first;
  if (first.extended_format.empty()) {
    expected.extended_format = second.extended_format;
    expected.extended_fields = second.extended_fields;
  }
  if (!(second == expected)) {
    std::string saved;
    platform::ReadWholeFile(path.c_str(), &saved);
    fuzz::Fail("settings", "the settings changed between a save and the next load",
               {{"input", contents},
                {"first load", Describe(first)},
                {"second load", Describe(second)},
                {"saved file", saved}});
  }
  if (first.user_name.size() > AccessSettings::kUserNameCapacity ||
      first.stylesheet.size() > ResponseSettings::kPathCapacity ||
      first.log_file.size() > ResponseSettings::kPathCapacity ||
      first.extended_format.size() > ResponseSettings::kExtendedFormatCapacity) {
    fuzz::Fail("settings", "a text beyond its capacity", {{"input", contents}});
  }
  return 0;
}
