#include "plugin/server/server_control.h"

#include <cerrno>
#include <cstdio>

#include "platform/message_box.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "plugin/server/connection_table.h"
#include "plugin/server/descriptor_limit.h"
#include "plugin/server/event_feed.h"
#include "plugin/server/host_check.h"
#include "plugin/server/request_dispatcher.h"
#include "plugin/server/server_limits.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/change_notice.h"

namespace {

// Not owned: the destructor only clears it.
ServerControl* g_control = nullptr;

constexpr long kListenerEvents = platform::FD_ACCEPT | platform::FD_READ;

// Errors of a non-blocking accept that mean no connection was there to take
// (it was gone before it could be accepted): not worth a message box.
bool IsNothingToAccept(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED ||
         error == EPROTO;
}

// EMFILE is this process's own limit, ENFILE the whole system's.
bool IsOutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace

ServerControl* ServerControl::Global() { return g_control; }

void ServerControl::SetGlobal(ServerControl* control) { g_control = control; }

ServerControl::ServerControl(PluginState& state, ServerRoutes routes)
    : state_(state), routes_(routes) {
  ServerLimits limits = server_.connections.limits();
  limits.max_connections = ConnectionCapFor(RaiseDescriptorLimit());
  server_.connections.SetLimits(limits);
  server_.ownHostName = MachineHostName();
  server_.connections.Attach(state_.hwndWinamp, WM_SOCKET_EVENT, [this](HttpRequest& request) {
    ServeRequest(state_, server_, request, routes_.commands);
    // A command may have changed the lists or the
    // player; the streams hear of it now.
    if (!request.streams) PushNowPlaying(state_, server_, 0);
  });
}

ServerControl::~ServerControl() {
  CancelAcceptRetry();
  server_.connections.CloseAll();
  server_.connections.Attach(nullptr, 0, nullptr);
  if (g_control == this) g_control = nullptr;
}

bool ServerControl::Start() {
  if (state_.access.bIsPluginEnabled && !OpenListener()) return false;
  if (server_.pfnOldWndProc == nullptr) {
    server_.pfnOldWndProc = platform::SetWindowProc(state_.hwndWinamp, &HookWindowProc);
  }
  return true;
}

bool ServerControl::OpenListener() {
  // Closing first frees the port, so reopening on the same one can bind.
  CloseListener();

  SOCKET s = platform::OpenTcpSocket();
  if (s == INVALID_SOCKET) {
    platform::MessageBox(state_.hwndWinamp, "Socket Creation Error!", "ERROR",
                         platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  if (platform::Bind(s, state_.server.addrListen) != 0) {
    platform::CloseSocket(s);
    platform::MessageBox(state_.hwndWinamp, "Socket Binding Error!", "ERROR",
                         platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  if (platform::Listen(s, server_limits::kListenBacklog) != 0) {
    platform::CloseSocket(s);
    platform::MessageBox(state_.hwndWinamp, "Socket Listening Error!", "ERROR",
                         platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  if (platform::AsyncSelect(s, state_.hwndWinamp, WM_SOCKET_EVENT, kListenerEvents) != 0) {
    // Read before CloseSocket, which may overwrite the error.
    int error = platform::LastSocketError();
    platform::CloseSocket(s);
    ShowSocketError("Socket Message Selecting Error!", error);
    return false;
  }
  // Stored only once every step has succeeded; until then each failing step closes the socket
  // itself.
  server_.sockListen = s;
  return true;
}

void ServerControl::CloseListener() {
  CancelAcceptRetry();
  if (server_.sockListen != INVALID_SOCKET) {
    platform::CloseSocket(server_.sockListen);
    server_.sockListen = INVALID_SOCKET;
  }
}

LRESULT ServerControl::WindowProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_SOCKET_EVENT) {
    OnSocketEvent(static_cast<SOCKET>(wparam), LowWord(static_cast<std::uintptr_t>(lparam)));
    return 0;
  }
  if (routes_.track_advance != nullptr &&
      routes_.track_advance(state_, server_.pfnOldWndProc, msg, wparam, lparam)) {
    return 0;
  }
  if (msg == WM_USER && routes_.what_comes_next != nullptr) {
    LRESULT answer = 0;
    if (routes_.what_comes_next(state_, server_.pfnOldWndProc, wparam, lparam, &answer))
      return answer;
  }
  if (server_.pfnOldWndProc == nullptr) return 0;
  if (msg == WM_PLAYER_CHANGED) {
    // Passed on first, so the player and the window see it as ever.
    const LRESULT result =
        platform::CallWindowProc(server_.pfnOldWndProc, state_.hwndWinamp, msg, wparam, lparam);
    PushNowPlaying(state_, server_, wparam);
    return result;
  }
  return platform::CallWindowProc(server_.pfnOldWndProc, state_.hwndWinamp, msg, wparam, lparam);
}

void ServerControl::RestoreWindowProc() {
  if (server_.pfnOldWndProc == nullptr) return;
  platform::SetWindowProc(state_.hwndWinamp, server_.pfnOldWndProc);
  server_.pfnOldWndProc = nullptr;
}

void ServerControl::OnSocketEvent(SOCKET s, unsigned event) {
  if (event == static_cast<unsigned>(platform::FD_ACCEPT)) {
    OnAccept();
    return;
  }
  if (event == static_cast<unsigned>(platform::FD_READ) ||
      event == static_cast<unsigned>(platform::FD_WRITE) ||
      event == static_cast<unsigned>(platform::FD_CLOSE)) {
    // The event names its connection; the listener's own read events name
    // no connection and are dropped by the table.
    server_.connections.OnEvent(s, event);
  }
}

void ServerControl::OnAccept() {
  if (server_.sockListen == INVALID_SOCKET) return;
  SOCKET s = platform::Accept(server_.sockListen);
  if (s != INVALID_SOCKET) {
    server_.connections.Adopt(s);
    return;
  }
  int error = platform::LastSocketError();
  if (IsNothingToAccept(error)) return;
  // With EMFILE and an idle connection, closing it frees a descriptor and accepting goes on; with
  // none idle, accepting rests for 1000 ms. Other errors skip both, and the box follows in all
  // three cases.
  if (IsOutOfDescriptors(error) && !server_.connections.CloseOldestIdle()) {
    // The waiting connection would bring the same failure at once, again
    // and again (a message box keeps the loop running): rest a moment
    // instead, before the box is shown.
    PauseAccepting();
  }
  ShowSocketError("Accepting Connection Error!", error);
}

void ServerControl::ShowSocketError(const char* text, int error) {
  // The longest caption is 12 characters of text, 11 for INT_MIN and the terminator: 24 of 32.
  char caption[32];
  std::snprintf(caption, sizeof caption, "Error Code: %d", error);
  platform::MessageBox(state_.hwndWinamp, text, caption, platform::MB_OK | platform::MB_ICONERROR);
}

void ServerControl::PauseAccepting() {
  platform::MessageLoop* loop = platform::MessageLoop::Current();
  // Without a loop no timer could end the pause, so the events stay selected.
  if (loop == nullptr || server_.sockListen == INVALID_SOCKET) return;
  CancelAcceptRetry();
  // An empty mask stops the events but keeps the listener open, so clients wait in the kernel's
  // queue.
  platform::AsyncSelect(server_.sockListen, state_.hwndWinamp, WM_SOCKET_EVENT, 0);
  retry_loop_ = loop;
  retry_timer_ = loop->AddTimer(server_limits::kAcceptRetryMs, [this] { ResumeAccepting(); });
}

void ServerControl::ResumeAccepting() {
  retry_loop_ = nullptr;
  retry_timer_ = 0;
  if (server_.sockListen == INVALID_SOCKET) return;
  // Selecting again also reports a connection that was already waiting.
  platform::AsyncSelect(server_.sockListen, state_.hwndWinamp, WM_SOCKET_EVENT, kListenerEvents);
}

void ServerControl::CancelAcceptRetry() {
  // The stored loop is used only if it is still the current one, so a loop that has since gone is
  // never touched.
  if (retry_loop_ != nullptr && retry_loop_ == platform::MessageLoop::Current()) {
    retry_loop_->CancelTimer(retry_timer_);
  }
  retry_loop_ = nullptr;
  retry_timer_ = 0;
}

// The window argument is ignored: WindowProc forwards to state_.hwndWinamp, so the hook suits that
// window alone.
LRESULT HookWindowProc(HWND, UINT msg, WPARAM wparam, LPARAM lparam) {
  ServerControl* control = ServerControl::Global();
  if (control == nullptr) return 0;
  return control->WindowProc(msg, wparam, lparam);
}
