// All of the plug-in's state: its settings, the player's main window and what
// the running server keeps between messages. One instance lives for as long
// as the library is loaded; everything else reaches it by reference.
#pragma once

#include <memory>

#include "platform/types.h"
#include "plugin/render/render_cache.h"
#include "plugin/settings/settings.h"

class ConnectionTable;  // plugin/server/connection_table.h

class PluginState : public Settings {
 public:
  // Settings at their values before loading; no listener, an empty
  // connection table. (The platform's sockets need no library start-up.)
  PluginState();
  // Closes whatever is still open: connections, then the listener.
  ~PluginState();
  PluginState(const PluginState&) = delete;
  PluginState& operator=(const PluginState&) = delete;

  HWND hwndWinamp = nullptr;  // every player operation is sent here
  void* hInstance = nullptr;

  // The running server's own state, not settings: the player's procedure
  // under the hook, the listener, whether the login command has sent its
  // challenge, and the open client connections (never null; ServerControl
  // attaches the table to the player's window and the dispatch, and closes
  // it at quit).
  WNDPROC pfnOldWndProc = nullptr;
  // The hook itself while it is installed, else null: pages that find it
  // still over the window ask the player's procedure below it directly.
  WNDPROC pfnHookWndProc = nullptr;
  SOCKET sockListen = INVALID_SOCKET;
  bool basicChallengeSent = false;
  std::unique_ptr<ConnectionTable> connections;

  int rememberedVolume = -1;  // the volume before a web mute; not saved
  RenderCache renderCache;    // not a setting: see render_cache.h
};
