#include "plugin/dialog/config_save.h"

#include <string>

#include "platform/dialog.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"

using namespace dialog_ids;

namespace {

std::string Text(HWND page, int id) { return platform::GetWindowText(platform::GetDlgItem(page, id)); }

// The text as the box would hand it over: at most capacity characters.
std::string Cut(std::string text, std::size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

bool Checked(HWND page, int id) { return platform::IsDlgButtonChecked(page, id) == BST_CHECKED; }

int Selection(HWND page, int id) {
  const LRESULT selected = platform::SendDlgItemMessage(page, id, CB_GETCURSEL, 0, 0);
  return selected == CB_ERR ? 0 : static_cast<int>(selected);
}

}  // namespace

void ApplyDialogPages(PluginState& state, HWND general, HWND response, HWND advanced) {
  state.bIsPluginEnabled = Selection(general, kEnabled) != 0;
  state.nResponseFormat = Selection(general, kFormat);
  state.SetStylesheet(Cut(Text(general, kStylesheet), ResponseSettings::kPathCapacity));
  state.bRequireLogin = Checked(general, kRequireLogin);
  state.SetPort(static_cast<int>(platform::GetDlgItemInt(general, kPort, nullptr)));
  state.SetUserName(Cut(Text(general, kUserName), AccessSettings::kUserNameCapacity));
  if (platform::SendDlgItemMessage(general, kPassword, EM_GETMODIFY, 0, 0) != 0) {
    state.SetPassword(Cut(Text(general, kPassword), AccessSettings::kPasswordCapacity));
  }
  state.SetExtendedFormat(Cut(Text(response, kExtendedFormat), ResponseSettings::kExtendedFormatCapacity));
  state.nTimeFormat = Selection(response, kTimeFormat);
  state.bLoginSaved = Checked(advanced, kSaveLogins);
  state.bClearQueue = Checked(advanced, kClearQueue);
  state.bClearBlock = Checked(advanced, kClearBlock);
  state.bPermBlock = Checked(advanced, kPermanentBlock);
  state.bLogEnabled = Checked(advanced, kLogRequests);
  state.SetLogFile(Cut(Text(advanced, kLogFile), ResponseSettings::kPathCapacity));
}

void RestartServer(PluginState& state, ServerControl& server) {
  if (state.bIsPluginEnabled) {
    server.OpenListener();
    return;
  }
  if (state.bClearQueue) state.songQueue.Clear();
  if (state.bClearBlock) state.blockList.Clear();
  server.CloseListener();
}
