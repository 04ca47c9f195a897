// All of the plug-in's state that outlives a message: its settings and the
// player's main window. One instance lives for as long as the library is
// loaded; everything else reaches it by reference. What the running server
// keeps is the server's (server/server_state.h).
#pragma once

#include "platform/types.h"
#include "plugin/settings/settings.h"

class PluginState : public Settings {
 public:
  // Settings at their values before loading. Both out of line: the one
  // instance is the entry point's, and the standard containers' code it
  // would otherwise instantiate there would be exported from the library.
  PluginState();
  ~PluginState();
  PluginState(const PluginState&) = delete;
  PluginState& operator=(const PluginState&) = delete;

  HWND hwndWinamp = nullptr;  // every player operation is sent here
  void* hInstance = nullptr;
};
