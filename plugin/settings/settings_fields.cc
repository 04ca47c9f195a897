#include "plugin/settings/settings_fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "platform/text.h"
#include "plugin/settings/web_paths.h"
#include "plugin/settings/settings.h"

namespace {

using G = SettingsGroup;
using K = FieldKind;

constexpr int kPathCapacity = static_cast<int>(ResponseSettings::kPathCapacity);
constexpr int kFormatChoices = 2;  // response and time formats: 0 or 1

// In the order of the settings file.
constexpr SettingsField kFields[] = {
    {.form_name = "bIsPluginEnabled", .file_key = "ENABLED", .kind = K::kSwitch,
     .group = G::kAccess, .form_position = 0, .cell_id = "formQuelvar", .label = "Quelvar",
     .choice_labels = {"Enabled", "Disabled"},
     .get_flag = [](const Settings& s) { return s.access.bIsPluginEnabled; },
     .set_flag = [](Settings& s, bool on) { s.access.bIsPluginEnabled = on; }},
    {.form_name = "bRequireLogin", .file_key = "REQUIRE_LOGIN", .kind = K::kCheckbox,
     .group = G::kAccess, .form_position = 4, .cell_id = "formRequireLogin",
     .label = "Require Users to Log In",
     .get_flag = [](const Settings& s) { return s.access.bRequireLogin; },
     .set_flag = [](Settings& s, bool on) { s.access.bRequireLogin = on; }},
    {.form_name = nullptr, .file_key = "USERNAME", .kind = K::kText, .group = G::kAccess,
     .capacity = static_cast<int>(AccessSettings::kUserNameCapacity),
     .default_text = AccessSettings::kDefaultUserName, .form_position = -1,
     .get_text = [](const Settings& s) { return std::string_view(s.access.szUserName); },
     .set_text = [](Settings& s, std::string_view text) { s.access.SetUserName(text); }},
    {.form_name = nullptr, .file_key = "PASSWORD", .kind = K::kPassword, .group = G::kAccess,
     .capacity = static_cast<int>(AccessSettings::kStoredPasswordCapacity),
     .default_text = AccessSettings::kDefaultPassword, .form_position = -1},
    {.form_name = "nPortNum", .file_key = "PORT_NUMBER", .kind = K::kNumber, .group = G::kServer,
     .capacity = 5, .form_position = 1, .cell_id = "formPort", .label = "Port Number",
     .input_size = 5,
     .get_number = [](const Settings& s) { return s.server.nPortNum; },
     .set_number = [](Settings& s, int port) { s.server.SetPort(port); }},
    {.form_name = nullptr, .file_key = "TAB_POS", .kind = K::kNumber, .group = G::kDialog,
     .form_position = -1,
     .get_number = [](const Settings& s) { return s.dialog.nTabPos; },
     .set_number = [](Settings& s, int tab) { s.dialog.nTabPos = tab; }},
    {.form_name = "bClearQueue", .file_key = "CLEAR_SONG_QUEUE", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 11, .cell_id = "formClearQueue",
     .label = "Clear Song Queue When Disabled",
     .get_flag = [](const Settings& s) { return s.lists.bClearQueue; },
     .set_flag = [](Settings& s, bool on) { s.lists.bClearQueue = on; }},
    {.form_name = "bClearBlock", .file_key = "CLEAR_BLOCK_LIST", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 12, .cell_id = "formClearBlock",
     .label = "Clear Block List When Disabled",
     .get_flag = [](const Settings& s) { return s.lists.bClearBlock; },
     .set_flag = [](Settings& s, bool on) { s.lists.bClearBlock = on; }},
    {.form_name = "bPermBlock", .file_key = "PERMANENT_BLOCK_LIST", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 13, .cell_id = "formPermBlock",
     .label = "Use Permanent Block List",
     .get_flag = [](const Settings& s) { return s.lists.bPermBlock; },
     .set_flag = [](Settings& s, bool on) { s.lists.bPermBlock = on; }},
    {.form_name = "bLoginSaved", .file_key = "SAVE_LOGIN", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 10, .cell_id = "formSaveLogin",
     .label = "Save User Login List On Exit",
     .get_flag = [](const Settings& s) { return s.lists.bLoginSaved; },
     .set_flag = [](Settings& s, bool on) { s.lists.bLoginSaved = on; }},
    {.form_name = nullptr, .file_key = nullptr, .kind = K::kLists, .group = G::kLists,
     .form_position = -1},
    {.form_name = "nCmd", .file_key = nullptr, .kind = K::kCommandFlags, .group = G::kCommands,
     .form_position = 5, .cell_id = "formCommand", .label = "Commands"},
    {.form_name = "bLogEnabled", .file_key = "ENABLE_LOG", .kind = K::kCheckbox,
     .group = G::kResponse, .form_position = 8, .cell_id = "formLogRequests",
     .label = "Log Requests",
     .get_flag = [](const Settings& s) { return s.response.bLogEnabled; },
     .set_flag = [](Settings& s, bool on) { s.response.bLogEnabled = on; }},
    {.form_name = "nResponseFormat", .file_key = "OUTPUT_FORMAT", .kind = K::kChoice,
     .group = G::kResponse, .capacity = kFormatChoices, .default_number = FORMAT_HTML,
     .form_position = 2, .cell_id = "formResponseFormat", .label = "Response Format",
     .choice_labels = {"HTML", "XML"},
     .get_number = [](const Settings& s) { return s.response.nResponseFormat; },
     .set_number = [](Settings& s, int format) { s.response.nResponseFormat = format; }},
    {.form_name = "nTimeFormat", .file_key = "TIME_FORMAT", .kind = K::kChoice,
     .group = G::kResponse, .capacity = kFormatChoices, .default_number = 0,
     .form_position = 7, .cell_id = "formTimeFormat", .label = "Time Format",
     .choice_labels = {"min : sec", "sec"},
     .get_number = [](const Settings& s) { return s.response.nTimeFormat; },
     .set_number = [](Settings& s, int format) { s.response.nTimeFormat = format; }},
    {.form_name = "szStylesheet", .file_key = "STYLESHEET", .kind = K::kPath,
     .group = G::kResponse, .capacity = kPathCapacity,
     .default_text = ResponseSettings::kDefaultStylesheet, .path_kind = PathKind::kStylesheet,
     .form_position = 3, .cell_id = "formStylesheet", .label = "Stylesheet", .input_size = 75,
     .get_text = [](const Settings& s) { return std::string_view(s.response.szStylesheet); },
     .set_text = [](Settings& s, std::string_view text) { s.SetStylesheet(text); },
     .set_confined_text = [](Settings& s, std::string_view text) { s.SetStylesheetFromWeb(text); },
     .held_to_web_rule = [](const Settings& s) { return s.response.bStylesheetFromWeb; }},
    {.form_name = nullptr, .file_key = "STYLESHEET_FROM_WEB", .kind = K::kCheckbox,
     .group = G::kResponse, .form_position = -1,
     .get_flag = [](const Settings& s) { return s.response.bStylesheetFromWeb; },
     .set_flag = [](Settings& s, bool on) { s.response.bStylesheetFromWeb = on; }},
    {.form_name = "szLogFile", .file_key = "LOGFILE", .kind = K::kPath, .group = G::kResponse,
     .capacity = kPathCapacity, .default_text = ResponseSettings::kDefaultLogFile,
     .path_kind = PathKind::kLogFile, .form_position = 9, .cell_id = "formLogFile",
     .label = "Log File", .input_size = 75,
     .get_text = [](const Settings& s) { return std::string_view(s.response.szLogFile); },
     .set_text = [](Settings& s, std::string_view text) { s.SetLogFile(text); },
     .set_confined_text = [](Settings& s, std::string_view text) { s.SetLogFileFromWeb(text); },
     .held_to_web_rule = [](const Settings& s) { return s.response.bLogFileFromWeb; }},
    {.form_name = nullptr, .file_key = "LOGFILE_FROM_WEB", .kind = K::kCheckbox,
     .group = G::kResponse, .form_position = -1,
     .get_flag = [](const Settings& s) { return s.response.bLogFileFromWeb; },
     .set_flag = [](Settings& s, bool on) { s.response.bLogFileFromWeb = on; }},
    {.form_name = "szExtendedFormat", .file_key = "EXTENDED_FORMAT", .kind = K::kText,
     .group = G::kResponse, .capacity = static_cast<int>(ResponseSettings::kExtendedFormatCapacity),
     .default_text = SongFieldLists::kDefaultExtendedFormat, .form_position = 6,
     .cell_id = "formExtendedFormat", .label = "Extended Info Response", .input_size = 100,
     .get_text = [](const Settings& s) { return std::string_view(s.response.szExtendedFormat); },
     .set_text = [](Settings& s, std::string_view text) { s.response.SetExtendedFormat(text); }},
};

constexpr std::size_t CountFormRows() {
  std::size_t count = 0;
  for (const SettingsField& field : kFields) count += field.form_position >= 0;
  return count;
}
constexpr std::size_t kFormRows = CountFormRows();

// Whether the form positions are 0 .. kFormRows - 1, each once.
constexpr bool FormPositionsComplete() {
  for (std::size_t position = 0; position < kFormRows; ++position) {
    std::size_t holders = 0;
    for (const SettingsField& field : kFields) {
      holders += field.form_position == static_cast<int>(position);
    }
    if (holders != 1) return false;
  }
  return true;
}
static_assert(FormPositionsComplete(), "each form position must be held by exactly one row");

// The rows that are on the form, by form position.
std::array<const SettingsField*, kFormRows> MakeFormOrder() {
  std::array<const SettingsField*, kFormRows> order{};
  for (const SettingsField& field : kFields) {
    if (field.form_position >= 0) order[static_cast<std::size_t>(field.form_position)] = &field;
  }
  return order;
}

std::span<const std::string_view> SuffixesFor(PathKind kind) {
  switch (kind) {
    case PathKind::kStylesheet: return kStylesheetSuffixes;
    case PathKind::kLogFile: return kLogSuffixes;
    case PathKind::kNone: break;
  }
  return {};
}

bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void LoadField(Settings& settings, const IniStore::Snapshot& file, const SettingsField& field) {
  switch (field.kind) {
    case K::kSwitch:
    case K::kCheckbox: field.set_flag(settings, file.ReadInt(field.file_key) != 0); break;
    case K::kNumber: field.set_number(settings, file.ReadInt(field.file_key)); break;
    case K::kChoice: {
      // A value no choice has (a hand-edited file) is taken as the default,
      // so a page format of 7 still gives pages.
      const int value = file.ReadInt(field.file_key);
      field.set_number(settings, value >= 0 && value < field.capacity ? value : field.default_number);
      break;
    }
    case K::kText:
    case K::kPath:
      field.set_text(settings,
                     file.ReadString(field.file_key, static_cast<std::size_t>(field.capacity) + 1));
      break;
    case K::kPassword:
      settings.access.SetStoredPassword(
          file.ReadString(field.file_key, static_cast<std::size_t>(field.capacity) + 1));
      break;
    case K::kCommandFlags: settings.commands.LoadFlags(file); break;
    case K::kLists: settings.lists.LoadEntries(file); break;
  }
}

void SaveField(const Settings& settings, IniStore::WriteBatch& file, const SettingsField& field) {
  switch (field.kind) {
    case K::kSwitch:
    case K::kCheckbox: file.WriteInt(field.file_key, field.get_flag(settings) ? 1 : 0); break;
    case K::kNumber:
    case K::kChoice: file.WriteInt(field.file_key, field.get_number(settings)); break;
    case K::kText:
    case K::kPath: file.WriteString(field.file_key, field.get_text(settings)); break;
    case K::kPassword:
      // Left as it is while no hash is held (hashing failed), so a failure
      // never turns the stored password into the default one.
      if (!settings.access.PasswordHash().empty()) {
        file.WriteString(field.file_key, settings.access.PasswordHash());
      }
      break;
    case K::kCommandFlags: settings.commands.SaveFlags(file); break;
    case K::kLists: settings.lists.SaveEntries(file); break;
  }
}

}  // namespace

std::span<const SettingsField> SettingsFields() { return kFields; }

std::span<const SettingsField* const> FormFields() {
  static const std::array<const SettingsField*, kFormRows> order = MakeFormOrder();
  return order;
}

const SettingsField* FindFormField(std::string_view name) {
  for (const SettingsField* field : FormFields()) {
    if (name == field->form_name) return field;
  }
  return nullptr;
}

bool IsTextKind(FieldKind kind) { return kind == K::kText || kind == K::kPath; }

void LoadFields(Settings& settings, const IniStore::Snapshot& file) {
  for (const SettingsField& field : kFields) LoadField(settings, file, field);
}

void LoadFields(Settings& settings, const IniStore::Snapshot& file, SettingsGroup group) {
  for (const SettingsField& field : kFields) {
    if (field.group == group) LoadField(settings, file, field);
  }
}

void SaveFields(const Settings& settings, IniStore::WriteBatch& batch) {
  for (const SettingsField& field : kFields) SaveField(settings, batch, field);
}

void SaveFields(const Settings& settings, IniStore::WriteBatch& batch, SettingsGroup group) {
  for (const SettingsField& field : kFields) {
    if (field.group == group) SaveField(settings, batch, field);
  }
}

bool PathAllowed(const Settings& settings, const SettingsField& field, std::string_view path,
                 PathPolicy policy) {
  if (path.empty() || policy == PathPolicy::kAnywhere) return true;
  const std::string resolved = ResolvedInsideFolder(std::string(path), settings.file.Directory());
  const std::span<const std::string_view> suffixes = SuffixesFor(field.path_kind);
  return !resolved.empty() && NameEndsWithOneOf(resolved, suffixes.data(), suffixes.size());
}

bool ApplyField(Settings& settings, const SettingsField& field, std::string_view value,
                PathPolicy policy) {
  switch (field.kind) {
    case K::kSwitch: field.set_flag(settings, !platform::EqualsNoCase(value, "no")); return true;
    case K::kCheckbox: field.set_flag(settings, platform::EqualsNoCase(value, "on")); return true;
    case K::kNumber:
    case K::kChoice: {
      // An empty text passes and reads as 0; a sign, a blank or a letter fails.
      if (!IsAllDigits(value)) return false;
      const int number = platform::ParseProfileInt(value);
      if (field.kind == K::kChoice && number >= field.capacity) return false;
      field.set_number(settings, number);
      return true;
    }
    case K::kText: field.set_text(settings, value); return true;
    case K::kPath: {
      // Cut the way the setter will store it, so the path checked is the
      // path kept.
      const std::string_view path = value.substr(0, static_cast<std::size_t>(field.capacity));
      if (!PathAllowed(settings, field, path, policy)) return false;
      if (policy == PathPolicy::kConfined && field.set_confined_text != nullptr) {
        field.set_confined_text(settings, path);
      } else {
        field.set_text(settings, path);
      }
      return true;
    }
    case K::kPassword:
    case K::kCommandFlags:
    case K::kLists: break;
  }
  return false;
}

void ApplyCommandFlag(Settings& settings, int id, std::string_view value) {
  if (id < 0 || id >= CommandTable::kCommandCount) return;
  settings.commands[static_cast<std::size_t>(id)].enabled =
      platform::EqualsNoCase(value, "enabled");
}

std::string CommandFlagName(int id) { return "nCmd" + std::to_string(id); }
