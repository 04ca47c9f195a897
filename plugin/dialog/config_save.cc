/*
 * Copies the dialog's control values into the live settings, then opens or closes the listener to
 * match; applying must come first, because the restart decides from the flags in that same state.
 */
#include "plugin/dialog/config_save.h"

#include <utility>

#include "plugin/dialog/page_fields.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/settings/settings_fields.h"

void ApplyDialogPages(PluginState& state, HWND general, HWND response, HWND advanced) {
  // Each row is read through the window paired with its page here, so the pairs must stay matched.
  const std::pair<DialogPage, HWND> pages[] = {{DialogPage::kGeneral, general},
                                               {DialogPage::kResponse, response},
                                               {DialogPage::kAdvanced, advanced}};
  for (const auto& [page, window] : pages) {
    for (const SettingsField* row : DialogRows(page)) ApplyPageField(window, *row, state);
  }
}

void RestartServer(PluginState& state, ServerControl& server) {
  if (state.access.bIsPluginEnabled) {
    server.OpenListener();
    return;
  }
  // Reached only with the plug-in off; the return above leaves both lists untouched when it is on.
  if (state.lists.bClearQueue) state.lists.songQueue.Clear();
  if (state.lists.bClearBlock) state.lists.blockList.Clear();
  server.CloseListener();
}
