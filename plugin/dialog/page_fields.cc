#include "plugin/dialog/page_fields.h"

#include <string>

#include "platform/dialog.h"
#include "platform/window.h"
#include "plugin/settings/settings.h"
#include "plugin/settings/settings_fields.h"

namespace {

// Marks (as its window's user data) a path box that opened with a path a web
// client set, which is held to the web's rule each time it is read.
int g_held_to_web_rule = 0;

LRESULT Send(HWND page, int id, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
  return platform::SendDlgItemMessage(page, id, msg, wparam, lparam);
}

bool ModifiedByPerson(HWND page, int id) { return Send(page, id, EM_GETMODIFY) != 0; }

}  // namespace

void ShowPageField(HWND page, const SettingsField& row, const Settings& settings) {
  const int id = row.dialog.id;
  switch (row.kind) {
    case FieldKind::kSwitch:
    case FieldKind::kChoice: {
      int value = row.kind == FieldKind::kSwitch ? (row.get_flag(settings) ? 1 : 0)
                                                 : row.get_number(settings);
      if (value != 0 && value != 1) value = row.default_number;
      for (const char* entry : DialogEntries(row)) {
        Send(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      }
      Send(page, id, CB_SETCURSEL, static_cast<WPARAM>(value));
      return;
    }
    case FieldKind::kCheckbox:
      platform::CheckDlgButton(page, id, row.get_flag(settings) ? BST_CHECKED : BST_UNCHECKED);
      return;
    case FieldKind::kNumber:
      Send(page, id, EM_LIMITTEXT, static_cast<WPARAM>(row.capacity));
      // As an unsigned number: a hand-edited negative port shows as what it binds.
      platform::SetDlgItemText(
          page, id, std::to_string(static_cast<unsigned>(row.get_number(settings))).c_str());
      return;
    case FieldKind::kPassword:
      // Only the password's hash is kept, so there is nothing to show: the
      // box opens empty and takes a password, not a hash.
      Send(page, id, EM_LIMITTEXT, AccessSettings::kPasswordCapacity);
      platform::SetDlgItemText(page, id, "");
      return;
    case FieldKind::kText:
    case FieldKind::kPath:
      Send(page, id, EM_LIMITTEXT, static_cast<WPARAM>(row.capacity));
      platform::SetDlgItemText(page, id, std::string(row.get_text(settings)).c_str());
      if (row.held_to_web_rule != nullptr && row.held_to_web_rule(settings)) {
        platform::SetWindowUserData(platform::GetDlgItem(page, id), &g_held_to_web_rule);
      }
      return;
    case FieldKind::kCommandFlags:
    case FieldKind::kLists: return;  // never in the dialog's rows
  }
}

void ApplyPageField(HWND page, const SettingsField& row, Settings& settings) {
  const int id = row.dialog.id;
  std::string value;
  switch (row.kind) {
    case FieldKind::kSwitch: value = Send(page, id, CB_GETCURSEL) > 0 ? "yes" : "no"; break;
    case FieldKind::kChoice:
      // No selection (-1) fails the row's rule and leaves the setting alone.
      value = std::to_string(Send(page, id, CB_GETCURSEL));
      break;
    case FieldKind::kCheckbox:
      value = platform::IsDlgButtonChecked(page, id) == BST_CHECKED ? "on" : "off";
      break;
    case FieldKind::kPassword:
      if (!ModifiedByPerson(page, id)) return;
      value = platform::GetWindowText(platform::GetDlgItem(page, id));
      if (value.size() > AccessSettings::kPasswordCapacity) {
        value.resize(AccessSettings::kPasswordCapacity);
      }
      settings.access.SetPassword(value);
      return;
    case FieldKind::kNumber:
    case FieldKind::kText:
    case FieldKind::kPath:
      value = platform::GetWindowText(platform::GetDlgItem(page, id));
      // A web client's path that nobody touched here goes back as it came,
      // still held to the web's rule: saving the dialog must not make it a
      // path of the local user's.
      if (!ModifiedByPerson(page, id) &&
          platform::GetWindowUserData(platform::GetDlgItem(page, id)) == &g_held_to_web_rule) {
        row.set_confined_text(settings, value);
        return;
      }
      break;
    case FieldKind::kCommandFlags:
    case FieldKind::kLists: return;
  }
  ApplyField(settings, row, value, PathPolicy::kAnywhere);
}
