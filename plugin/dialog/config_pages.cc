// The six pages: how each is filled when the dialog opens, and the handlers
// that act while it is open. The values of the General, Response and
// Advanced pages stay in their controls until Save reads them
// (config_save.cc); the Commands and Users pages change the state at once.
#include <cstdio>
#include <string>

#include "platform/dialog.h"
#include "platform/text.h"
#include "platform/window.h"
#include "plugin/dialog/config_dialog.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/dialog/page_fields.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/settings/settings_fields.h"

using namespace dialog_ids;

namespace {

ConfigDialog* DialogOf(HWND page) {
  return static_cast<ConfigDialog*>(platform::GetWindowUserData(page));
}

LRESULT Send(HWND page, int id, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
  return platform::SendDlgItemMessage(page, id, msg, wparam, lparam);
}

void AddRow(HWND page, int id, UINT msg, const char* text) {
  Send(page, id, msg, 0, reinterpret_cast<LPARAM>(text));
}

void SetReadOnly(HWND page, int id, bool read_only) {
  Send(page, id, EM_SETREADONLY, read_only ? 1 : 0);
}

void ShowItem(HWND page, int id, bool show) {
  platform::ShowWindow(platform::GetDlgItem(page, id),
                       show ? platform::SW_SHOW : platform::SW_HIDE);
}

bool Checked(HWND page, int id) { return platform::IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The selected row's text, or empty with none selected.
bool SelectedRow(HWND page, int id, std::string* text) {
  const LRESULT row = Send(page, id, LB_GETCURSEL);
  if (row == LB_ERR) return false;
  const LRESULT length = Send(page, id, LB_GETTEXTLEN, static_cast<WPARAM>(row));
  if (length < 0) return false;
  text->assign(static_cast<std::size_t>(length), '\0');
  Send(page, id, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text->data()));
  Send(page, id, LB_DELETESTRING, static_cast<WPARAM>(row));
  return true;
}

// Fills the page's share of the settings table's rows.
void ShowPageFields(HWND page, DialogPage index, const Settings& settings) {
  for (const SettingsField* row : DialogRows(index)) ShowPageField(page, *row, settings);
}

void InitGeneral(HWND page, const PluginState& state) {
  ShowPageFields(page, DialogPage::kGeneral, state);
  // The box goes with the format shown, which is HTML for a value out of range.
  if (Send(page, kFormat, CB_GETCURSEL) != 0) {
    ShowItem(page, kStylesheet, false);
    ShowItem(page, kStylesheetLabel, false);
  }
  SetReadOnly(page, kUserName, !state.access.bRequireLogin);
  SetReadOnly(page, kPassword, !state.access.bRequireLogin);
}

void InitCommands(HWND page, const PluginState& state) {
  for (const CommandEntry& command : state.commands) {
    AddRow(page, command.enabled ? kEnabledCommands : kDisabledCommands, LB_ADDSTRING,
           command.name);
  }
}

void InitResponse(HWND page, const PluginState& state) {
  ShowPageFields(page, DialogPage::kResponse, state);
}

void InitUsers(HWND page, const PluginState& state) {
  for (std::uint32_t address : state.lists.loginList) {
    AddRow(page, kUsers, LB_ADDSTRING, platform::AddressToDotted(address).c_str());
  }
}

void InitAdvanced(HWND page, const PluginState& state) {
  ShowPageFields(page, DialogPage::kAdvanced, state);
  SetReadOnly(page, kLogFile, !state.response.bLogEnabled);
}

// Moves the selected command of list from to list to and sets its flag.
void MoveCommand(HWND page, PluginState& state, int from, int to, bool enabled) {
  std::string name;
  if (!SelectedRow(page, from, &name)) return;
  AddRow(page, to, LB_ADDSTRING, name.c_str());
  // Written to the settings file at once; when that fails the flag holds
  // until the player stops, and the user learns why.
  std::string error;
  state.commands.SetEnabled(name, enabled, state.file, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "Quelvar: the settings could not be saved to %s: %s\n",
                 state.file.FilePath().c_str(), error.c_str());
  }
}

void RemoveUser(HWND page, PluginState& state) {
  std::string address;
  if (!SelectedRow(page, kUsers, &address)) return;
  // The address may have logged out meanwhile; then nothing is removed.
  state.lists.loginList.Remove(platform::DottedToAddress(address.c_str()));
}

void RemoveAllUsers(HWND page, PluginState& state) {
  state.lists.loginList.Clear();
  Send(page, kUsers, LB_RESETCONTENT);
}

void OnCommand(HWND page, PluginState& state, int id, UINT code) {
  switch (id) {
    case kRequireLogin:
      if (code != BN_CLICKED) return;
      SetReadOnly(page, kUserName, !Checked(page, kRequireLogin));
      SetReadOnly(page, kPassword, !Checked(page, kRequireLogin));
      return;
    case kFormat:
      if (code != CBN_SELCHANGE) return;
      {
        const bool html = Send(page, kFormat, CB_GETCURSEL) == 0;
        ShowItem(page, kStylesheet, html);
        ShowItem(page, kStylesheetLabel, html);
      }
      return;
    case kEnable:
      if (code == BN_CLICKED) MoveCommand(page, state, kDisabledCommands, kEnabledCommands, true);
      return;
    case kDisable:
      if (code == BN_CLICKED) MoveCommand(page, state, kEnabledCommands, kDisabledCommands, false);
      return;
    case kRemoveUser:
      if (code == BN_CLICKED) RemoveUser(page, state);
      return;
    case kRemoveAll:
      if (code == BN_CLICKED) RemoveAllUsers(page, state);
      return;
    case kLogRequests:
      if (code == BN_CLICKED) SetReadOnly(page, kLogFile, !Checked(page, kLogRequests));
      return;
    case kHelp:
      platform::DialogBoxParam(state.hInstance, kHelpTemplate, page, HelpBoxProc,
                               reinterpret_cast<LPARAM>(state.hInstance));
      return;
    default: return;
  }
}

}  // namespace

INT_PTR PageProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<ConfigDialog*>(lparam);
    platform::SetWindowUserData(hwnd, dialog);
    const PluginState& state = dialog->state;
    switch (state.dialog.nTabPos) {
      case kGeneralPage: InitGeneral(hwnd, state); break;
      case kCommandsPage: InitCommands(hwnd, state); break;
      case kResponsePage: InitResponse(hwnd, state); break;
      case kUsersPage: InitUsers(hwnd, state); break;
      case kAdvancedPage: InitAdvanced(hwnd, state); break;
      default: break;  // About has nothing to fill
    }
  } else if (msg == WM_COMMAND) {
    if (ConfigDialog* dialog = DialogOf(hwnd)) {
      OnCommand(hwnd, dialog->state, static_cast<int>(LowWord(wparam)), HighWord(wparam));
    }
  }
  return 0;
}

// Its creation parameter is the module that holds the help text.
INT_PTR HelpBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    char text[512];
    platform::LoadString(reinterpret_cast<const void*>(lparam), kHelpString, text, sizeof text);
    platform::SetDlgItemText(hwnd, kHelpText, text);
  } else if (msg == WM_COMMAND && LowWord(wparam) == kCancel) {
    platform::EndDialog(hwnd, 0);
  }
  return 0;
}
