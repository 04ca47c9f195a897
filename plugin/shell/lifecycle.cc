#include "plugin/shell/lifecycle.h"

#include <cstdio>
#include <string>

#include "plugin/commands/command_handlers.h"
#include "plugin/dialog/config_dialog.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/track_advance.h"

int PluginInit(PluginState& state, HWND player_window, void* module_handle,
               std::string_view module_folder) {
  state.hwndWinamp = player_window;
  state.hInstance = module_handle;
  state.file.SetDirectory(module_folder);
  // Settings first: whether and where to listen comes from the file. The
  // lists are emptied first, since loading adds to them: a start after an
  // earlier quit (without unloading between) must not load them twice, nor
  // keep logins that were not saved.
  state.lists.songQueue.Clear();
  state.lists.blockList.Clear();
  state.lists.loginList.Clear();
  state.LoadAll();
  // The server runs the commands and the track advance without knowing
  // either: they are handed to it here.
  auto* control = new ServerControl(state, {.commands = &MakeCommandHandler,
                                            .track_advance = &TakeTrackAdvance,
                                            .what_comes_next = &AnswerWhatComesNext});
  ServerControl::SetGlobal(control);
  return control->Start() ? 0 : 1;
}

void PluginConfig(PluginState& state) {
  ServerControl* control = ServerControl::Global();
  if (control == nullptr) return;  // not started: there is no server to configure
  RunConfigDialog(state, *control);
}

void PluginQuit(PluginState& state) {
  ServerControl* control = ServerControl::Global();
  if (control == nullptr) return;
  // A dialog still open would work on what is freed below: it ends first,
  // as Cancel, so its own run only unwinds once this returns.
  CancelConfigDialog();
  // Save while everything is still in place: a failure later in the
  // shut-down must not cost the user the settings.
  std::string error;
  if (!state.SaveAll(&error)) {
    std::fprintf(stderr, "Quelvar: the settings could not be saved to %s: %s\n",
                 state.file.FilePath().c_str(), error.c_str());
  }
  control->RestoreWindowProc();
  control->CloseListener();
  ServerControl::SetGlobal(nullptr);
  delete control;
}
