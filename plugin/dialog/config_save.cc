/*
 * Walks the page-field table once to carry the edited controls into the settings; RestartServer
 * then decides from those settings, not from the controls, so a Save has to run ApplyDialogPages
 * first for the new port or switch to count.
 */
#include "plugin/dialog/config_save.h"

#include <string>

#include "platform/dialog.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/dialog/page_fields.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"

using namespace dialog_ids;

void ApplyDialogPages(PluginState& state, HWND general, HWND response, HWND advanced) {
  // Indexed by Page: the null slots are Commands, Users and About, which no row of the page-field
  // table names.
  const HWND pages[kPageCount] = {general, nullptr, response, nullptr, advanced, nullptr};
  for (const PageField& field : PageFields()) {
    ApplyPageField(pages[field.page], field, state);
    if (field.control == kUserName) ApplyPassword(general, state);
  }
}

void ApplyPassword(HWND general, PluginState& state) {
  if (platform::SendDlgItemMessage(general, kPassword, EM_GETMODIFY, 0, 0) == 0) return;
  std::string text = platform::GetWindowText(platform::GetDlgItem(general, kPassword));
  if (text.size() > AccessSettings::kPasswordCapacity) text.resize(AccessSettings::kPasswordCapacity);
  state.access.SetPassword(text);
}

void RestartServer(PluginState& state, ServerControl& server) {
  if (state.access.bIsPluginEnabled) {
    server.OpenListener();
    return;
  }
  if (state.lists.bClearQueue) state.lists.songQueue.Clear();
  if (state.lists.bClearBlock) state.lists.blockList.Clear();
  server.CloseListener();
}
