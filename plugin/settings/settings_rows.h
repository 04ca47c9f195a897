// The rows of the settings table (settings_fields.h), one for each setting,
// in the order of the settings file: everything the file, the web form, the
// XML document, the web edit and the configuration dialog know of a setting
// is in its row. They are visible to the compiler so that code naming a row
// by its file key (RowByKey) is checked when it compiles.
//
// Adding a setting: one row here, at its place in the file (and its field in
// a record). A row the dialog shows names its page, place and label in
// .dialog; its control is built from that, filled when the page opens and
// applied at Save.
#pragma once

#include <string_view>

#include "plugin/settings/settings.h"
#include "plugin/settings/settings_fields.h"

namespace settings_table {

using G = SettingsGroup;
using K = FieldKind;
using P = DialogPage;

inline constexpr int kPathCapacity = static_cast<int>(ResponseSettings::kPathCapacity);
inline constexpr int kFormatChoices = 2;  // response and time formats: 0 or 1
inline constexpr int kPortDigits = 5;     // a port as typed, on the form and in the dialog

inline constexpr SettingsField kRows[] = {
    {.form_name = "bIsPluginEnabled", .file_key = "ENABLED", .kind = K::kSwitch,
     .group = G::kAccess, .form_position = 0, .cell_id = "formQuelvar", .label = "Quelvar",
     .choice_labels = {"Disabled", "Enabled"},
     .dialog = {.page = P::kGeneral, .order = 0, .id = 1006, .place = {57, 7, 48, 43},
                .label = "Quelvar:", .label_id = 1005, .label_place = {7, 9, 44, 8},
                .entries = {"disabled", "enabled"}},
     .get_flag = [](const Settings& s) { return s.access.bIsPluginEnabled; },
     .set_flag = [](Settings& s, bool on) { s.access.bIsPluginEnabled = on; }},
    {.form_name = "bRequireLogin", .file_key = "REQUIRE_LOGIN", .kind = K::kCheckbox,
     .group = G::kAccess, .form_position = 4, .cell_id = "formRequireLogin",
     .label = "Require Users to Log In",
     .dialog = {.page = P::kGeneral, .order = 2, .id = 1015, .place = {118, 18, 95, 10},
                .label = "Require Users To Log In:"},
     .get_flag = [](const Settings& s) { return s.access.bRequireLogin; },
     .set_flag = [](Settings& s, bool on) { s.access.bRequireLogin = on; }},
    {.form_name = nullptr, .file_key = "USERNAME", .kind = K::kText, .group = G::kAccess,
     .capacity = static_cast<int>(AccessSettings::kUserNameCapacity),
     .default_text = AccessSettings::kDefaultUserName, .form_position = -1,
     .dialog = {.page = P::kGeneral, .order = 3, .id = 1012, .place = {181, 33, 62, 14},
                .label = "User Name:", .label_id = 1011, .label_place = {139, 35, 38, 8}},
     .get_text = [](const Settings& s) { return std::string_view(s.access.szUserName); },
     .set_text = [](Settings& s, std::string_view text) { s.access.SetUserName(text); }},
    {.form_name = nullptr, .file_key = "PASSWORD", .kind = K::kPassword, .group = G::kAccess,
     .capacity = static_cast<int>(AccessSettings::kStoredPasswordCapacity),
     .default_text = AccessSettings::kDefaultPassword, .form_position = -1,
     .dialog = {.page = P::kGeneral, .order = 4, .id = 1014, .place = {181, 50, 52, 14},
                .label = "Password:", .label_id = 1013, .label_place = {139, 52, 34, 8}}},
    {.form_name = "nPortNum", .file_key = "PORT_NUMBER", .kind = K::kNumber, .group = G::kServer,
     .capacity = kPortDigits, .form_position = 1, .cell_id = "formPort",
     .label = "Port Number", .input_size = kPortDigits,
     .dialog = {.page = P::kGeneral, .order = 1, .id = 1003, .place = {57, 22, 40, 14},
                .label = "Port Number:", .label_id = 1002, .label_place = {7, 24, 44, 8}},
     .get_number = [](const Settings& s) { return s.server.nPortNum; },
     .set_number = [](Settings& s, int port) { s.server.SetPort(port); }},
    {.form_name = "szAllowedHosts", .file_key = "ALLOWED_HOSTS", .kind = K::kText,
     .group = G::kServer, .capacity = static_cast<int>(HttpServer::kAllowedHostsCapacity),
     .form_position = 14, .cell_id = "formAllowedHosts", .label = "Allowed Host Names",
     .input_size = 75,
     .get_text = [](const Settings& s) { return std::string_view(s.server.szAllowedHosts); },
     .set_text = [](Settings& s, std::string_view text) { s.server.SetAllowedHosts(text); }},
    {.form_name = nullptr, .file_key = "TAB_POS", .kind = K::kNumber, .group = G::kDialog,
     .form_position = -1,
     .get_number = [](const Settings& s) { return s.dialog.nTabPos; },
     .set_number = [](Settings& s, int tab) { s.dialog.nTabPos = tab; }},
    {.form_name = "bClearQueue", .file_key = "CLEAR_SONG_QUEUE", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 11, .cell_id = "formClearQueue",
     .label = "Clear Song Queue When Disabled",
     .dialog = {.page = P::kAdvanced, .order = 4, .id = 1007, .place = {5, 60, 126, 10},
                .label = "Clear Song Queue When Disabled:"},
     .get_flag = [](const Settings& s) { return s.lists.bClearQueue; },
     .set_flag = [](Settings& s, bool on) { s.lists.bClearQueue = on; }},
    {.form_name = "bClearBlock", .file_key = "CLEAR_BLOCK_LIST", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 12, .cell_id = "formClearBlock",
     .label = "Clear Block List When Disabled",
     .dialog = {.page = P::kAdvanced, .order = 5, .id = 1009, .place = {16, 72, 115, 10},
                .label = "Clear Block List When Disabled:"},
     .get_flag = [](const Settings& s) { return s.lists.bClearBlock; },
     .set_flag = [](Settings& s, bool on) { s.lists.bClearBlock = on; }},
    {.form_name = "bPermBlock", .file_key = "PERMANENT_BLOCK_LIST", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 13, .cell_id = "formPermBlock",
     .label = "Use Permanent Block List",
     .dialog = {.page = P::kAdvanced, .order = 3, .id = 1036, .place = {145, 48, 98, 10},
                .label = "Use Permanent Block List:"},
     .get_flag = [](const Settings& s) { return s.lists.bPermBlock; },
     .set_flag = [](Settings& s, bool on) { s.lists.bPermBlock = on; }},
    {.form_name = "bLoginSaved", .file_key = "SAVE_LOGIN", .kind = K::kCheckbox,
     .group = G::kLists, .form_position = 10, .cell_id = "formSaveLogin",
     .label = "Save User Login List On Exit",
     .dialog = {.page = P::kAdvanced, .order = 2, .id = 1004, .place = {20, 48, 111, 10},
                .label = "Save User Log In List On Exit:"},
     .get_flag = [](const Settings& s) { return s.lists.bLoginSaved; },
     .set_flag = [](Settings& s, bool on) { s.lists.bLoginSaved = on; }},
    {.form_name = nullptr, .file_key = nullptr, .kind = K::kLists, .group = G::kLists,
     .form_position = -1},
    {.form_name = "nCmd", .file_key = nullptr, .kind = K::kCommandFlags, .group = G::kCommands,
     .form_position = 5, .cell_id = "formCommand", .label = "Commands"},
    {.form_name = "bLogEnabled", .file_key = "ENABLE_LOG", .kind = K::kCheckbox,
     .group = G::kResponse, .form_position = 8, .cell_id = "formLogRequests",
     .label = "Log Requests",
     .dialog = {.page = P::kAdvanced, .order = 0, .id = 1020, .place = {7, 7, 62, 10},
                .label = "Log Requests:"},
     .get_flag = [](const Settings& s) { return s.response.bLogEnabled; },
     .set_flag = [](Settings& s, bool on) { s.response.bLogEnabled = on; }},
    {.form_name = "nResponseFormat", .file_key = "OUTPUT_FORMAT", .kind = K::kChoice,
     .group = G::kResponse, .capacity = kFormatChoices, .default_number = FORMAT_HTML,
     .form_position = 2, .cell_id = "formResponseFormat", .label = "Response Format",
     .choice_labels = {"HTML", "XML"},
     .dialog = {.page = P::kGeneral, .order = 5, .id = 1023, .place = {70, 49, 41, 43},
                .label = "Response Format:", .label_id = 1024, .label_place = {7, 52, 60, 8}},
     .get_number = [](const Settings& s) { return s.response.nResponseFormat; },
     .set_number = [](Settings& s, int format) { s.response.nResponseFormat = format; }},
    {.form_name = "nTimeFormat", .file_key = "TIME_FORMAT", .kind = K::kChoice,
     .group = G::kResponse, .capacity = kFormatChoices, .default_number = 0,
     .form_position = 7, .cell_id = "formTimeFormat", .label = "Time Format",
     .choice_labels = {"min : sec", "sec"},
     .dialog = {.page = P::kResponse, .order = 1, .id = 1029, .place = {191, 22, 52, 61},
                .label = "Time Format:", .label_id = 1038, .label_place = {146, 24, 43, 10}},
     .get_number = [](const Settings& s) { return s.response.nTimeFormat; },
     .set_number = [](Settings& s, int format) { s.response.nTimeFormat = format; }},
    {.form_name = "szStylesheet", .file_key = "STYLESHEET", .kind = K::kPath,
     .group = G::kResponse, .capacity = kPathCapacity,
     .default_text = ResponseSettings::kDefaultStylesheet, .path_kind = PathKind::kStylesheet,
     .form_position = 3, .cell_id = "formStylesheet", .label = "Stylesheet", .input_size = 75,
     .dialog = {.page = P::kGeneral, .order = 6, .id = 1026, .place = {57, 64, 85, 14},
                .label = "Stylesheet:", .label_id = 1025, .label_place = {19, 67, 38, 8}},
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
     .dialog = {.page = P::kAdvanced, .order = 1, .id = 1021, .place = {47, 19, 129, 14},
                .label = "Log File:", .label_id = 1022, .label_place = {18, 21, 28, 8}},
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
     .dialog = {.page = P::kResponse, .order = 0, .id = 1028, .place = {7, 22, 133, 61},
                .label = "Extended Info Response Fields", .label_id = 1027,
                .label_place = {11, 11, 100, 8}, .multi_line = true},
     .get_text = [](const Settings& s) { return std::string_view(s.response.szExtendedFormat); },
     .set_text = [](Settings& s, std::string_view text) { s.response.SetExtendedFormat(text); }},
};


}  // namespace settings_table

// The row whose file key is key (exact). A key no row has does not compile.
consteval const SettingsField& RowByKey(std::string_view key) {
  for (const SettingsField& row : settings_table::kRows) {
    if (row.file_key != nullptr && std::string_view(row.file_key) == key) return row;
  }
  throw "no settings row has this file key";
}
