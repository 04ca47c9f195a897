// The object through which the plug-in's entries, the dialog and the window
// hook reach the server. At most one exists, reachable through a global so
// the plain window procedure can find it.
//
// Thread: the player's user-interface thread, whose MessageLoop delivers the
// socket events (as WM_SOCKET_EVENT to the player's main window) and runs the
// server's timers.
#pragma once

#include "platform/message_loop.h"
#include "platform/types.h"
#include "plugin/server/request_dispatcher.h"
#include "plugin/server/server_state.h"

class PluginState;

// What the server hands on rather than knows: the commands (the registry's
// factory) and the track advance, both the shell's to give, so the server
// depends on neither.
struct ServerRoutes {
  RequestDispatcher::HandlerFactory commands = nullptr;
  // Takes a message of the player's window that may advance the track, with
  // the player's own procedure under the hook; true when it took it (the
  // player does not see it then).
  bool (*track_advance)(PluginState& state, WNDPROC player_proc, UINT msg, WPARAM wparam,
                        LPARAM lparam) = nullptr;
  // Answers a player operation (WM_USER) that asks what the track advance
  // would choose; true with *answer set when it did, false to pass it on.
  bool (*what_comes_next)(PluginState& state, WNDPROC player_proc, WPARAM wparam, LPARAM lparam,
                          LRESULT* answer) = nullptr;
};

// The plug-in's own message to the player's main window, in the range the
// player leaves to plug-ins (sdk/player_operations.h).
constexpr UINT WM_SOCKET_EVENT = 2029;

class ServerControl {
 public:
  // Binds its connection table to the player's main window
  // (state.hwndWinamp, REQUIRES: set) and to the request dispatch.
  ServerControl(PluginState& state, ServerRoutes routes);
  // Closes every client connection (the listener is CloseListener's) and
  // clears the global when it names this object.
  ~ServerControl();
  ServerControl(const ServerControl&) = delete;
  ServerControl& operator=(const ServerControl&) = delete;

  // Opens the listener when the plug-in is enabled, then installs the hook.
  // False, with no hook installed, when the listener could not be opened.
  bool Start();
  // (Re)opens the listener on the current port; shows a message box and
  // returns false on failure, leaving no listener.
  bool OpenListener();
  void CloseListener();
  // Message routing of the hooked main window: socket events to the server
  // (result 0, never passed on), track advance to the track advance, and
  // everything else, or an advance it does not take, to the player.
  LRESULT WindowProc(UINT msg, WPARAM wparam, LPARAM lparam);
  // Puts the player's procedure back; nothing when the hook is not installed.
  void RestoreWindowProc();

  PluginState& state() { return state_; }
  // The listener, the hook, the connections and what the pages keep.
  ServerState& server() { return server_; }

  static ServerControl* Global();
  static void SetGlobal(ServerControl* control);

 private:
  void OnSocketEvent(SOCKET s, unsigned event);
  void OnAccept();
  // The box of a socket failure: text, captioned with the error code.
  void ShowSocketError(const char* text, int error);
  void PauseAccepting();
  void ResumeAccepting();
  void CancelAcceptRetry();

  PluginState& state_;
  ServerRoutes routes_;
  ServerState server_;
  platform::MessageLoop* retry_loop_ = nullptr;
  platform::MessageLoop::TimerId retry_timer_ = 0;
};

// The procedure installed over the player's main window: WindowProc of the
// global ServerControl (0 when there is none).
LRESULT HookWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
