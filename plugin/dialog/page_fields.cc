#include "plugin/dialog/page_fields.h"

#include <cstdlib>
#include <string>

#include "platform/dialog.h"
#include "platform/window.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/settings/settings.h"
#include "plugin/settings/settings_fields.h"

using namespace dialog_ids;

namespace {

constexpr PageField kPageFields[] = {
    {"ENABLED", kGeneralPage, kEnabled, {"disabled", "enabled"}},
    {"OUTPUT_FORMAT", kGeneralPage, kFormat, {"HTML", "XML"}},
    {"STYLESHEET", kGeneralPage, kStylesheet, {}},
    {"REQUIRE_LOGIN", kGeneralPage, kRequireLogin, {}},
    {"PORT_NUMBER", kGeneralPage, kPort, {}},
    {"USERNAME", kGeneralPage, kUserName, {}},
    {"EXTENDED_FORMAT", kResponsePage, kExtendedFormat, {}},
    {"TIME_FORMAT", kResponsePage, kTimeFormat, {"min : sec", "sec"}},
    {"SAVE_LOGIN", kAdvancedPage, kSaveLogins, {}},
    {"CLEAR_SONG_QUEUE", kAdvancedPage, kClearQueue, {}},
    {"CLEAR_BLOCK_LIST", kAdvancedPage, kClearBlock, {}},
    {"PERMANENT_BLOCK_LIST", kAdvancedPage, kPermanentBlock, {}},
    {"ENABLE_LOG", kAdvancedPage, kLogRequests, {}},
    {"LOGFILE", kAdvancedPage, kLogFile, {}},
};

// The port box takes five digits, whatever number the file held.
constexpr int kPortDigits = 5;

// Marks (as its window's user data) a path box that opened with a path a web
// client set, which is held to the web's rule each time it is read.
int g_held_to_web_rule = 0;

bool ModifiedByPerson(HWND page, int id) {
  return platform::SendDlgItemMessage(page, id, EM_GETMODIFY, 0, 0) != 0;
}

LRESULT Send(HWND page, int id, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
  return platform::SendDlgItemMessage(page, id, msg, wparam, lparam);
}

}  // namespace

std::span<const PageField> PageFields() { return kPageFields; }

const SettingsField& RowOf(const PageField& field) {
  for (const SettingsField& row : SettingsFields()) {
    if (row.file_key != nullptr && std::string_view(row.file_key) == field.file_key) return row;
  }
  std::abort();  // a page field names a row the table does not have: a build mistake
}

void ShowPageField(HWND page, const PageField& field, const Settings& settings) {
  const SettingsField& row = RowOf(field);
  switch (row.kind) {
    case FieldKind::kSwitch:
    case FieldKind::kChoice: {
      int value = row.kind == FieldKind::kSwitch ? (row.get_flag(settings) ? 1 : 0)
                                                 : row.get_number(settings);
      if (value != 0 && value != 1) value = row.default_number;
      for (const char* entry : field.entries) {
        Send(page, field.control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      }
      Send(page, field.control, CB_SETCURSEL, static_cast<WPARAM>(value));
      return;
    }
    case FieldKind::kCheckbox:
      platform::CheckDlgButton(page, field.control, row.get_flag(settings) ? BST_CHECKED : BST_UNCHECKED);
      return;
    case FieldKind::kNumber:
      Send(page, field.control, EM_LIMITTEXT, kPortDigits);
      // As an unsigned number: a hand-edited negative port shows as what it binds.
      platform::SetDlgItemText(page, field.control,
                               std::to_string(static_cast<unsigned>(row.get_number(settings))).c_str());
      return;
    default:
      Send(page, field.control, EM_LIMITTEXT, static_cast<WPARAM>(row.capacity));
      platform::SetDlgItemText(page, field.control, std::string(row.get_text(settings)).c_str());
      if (row.held_to_web_rule != nullptr && row.held_to_web_rule(settings)) {
        platform::SetWindowUserData(platform::GetDlgItem(page, field.control), &g_held_to_web_rule);
      }
      return;
  }
}

void ApplyPageField(HWND page, const PageField& field, Settings& settings) {
  const SettingsField& row = RowOf(field);
  std::string value;
  switch (row.kind) {
    case FieldKind::kSwitch:
      value = Send(page, field.control, CB_GETCURSEL) > 0 ? "yes" : "no";
      break;
    case FieldKind::kChoice:
      // No selection (-1) fails the row's rule and leaves the setting alone.
      value = std::to_string(Send(page, field.control, CB_GETCURSEL));
      break;
    case FieldKind::kCheckbox:
      value = platform::IsDlgButtonChecked(page, field.control) == BST_CHECKED ? "on" : "off";
      break;
    default:
      value = platform::GetWindowText(platform::GetDlgItem(page, field.control));
      // A web client's path that nobody touched here goes back as it came,
      // still held to the web's rule: saving the dialog must not make it a
      // path of the local user's.
      if (!ModifiedByPerson(page, field.control) &&
          platform::GetWindowUserData(platform::GetDlgItem(page, field.control)) == &g_held_to_web_rule) {
        row.set_confined_text(settings, value);
        return;
      }
      break;
  }
  ApplyField(settings, row, value, PathPolicy::kAnywhere);
}
