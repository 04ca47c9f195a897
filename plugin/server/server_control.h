// The object through which the plug-in's entries, the dialog and the window
// hook reach the server. At most one exists, reachable through a global so
// the plain window procedure can find it.
#pragma once

#include "platform/types.h"

class PluginState;

constexpr UINT WM_SOCKET_EVENT = 2029;

class ServerControl {
 public:
  explicit ServerControl(PluginState& state);
  ~ServerControl();

  // Opens the listener when the plug-in is enabled, then installs the hook.
  // False, with no hook installed, when the listener could not be opened.
  bool Start();
  // (Re)opens the listener on the current port; shows a message box and
  // returns false on failure, leaving no listener.
  bool OpenListener();
  void CloseListener();
  // Message routing of the hooked main window.
  LRESULT WindowProc(UINT msg, WPARAM wparam, LPARAM lparam);
  // Puts the player's procedure back; nothing when the hook is not installed.
  void RestoreWindowProc();

  PluginState& state() { return state_; }

  static ServerControl* Global();
  static void SetGlobal(ServerControl* control);

 private:
  PluginState& state_;
};

// The procedure installed over the player's main window.
LRESULT HookWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
