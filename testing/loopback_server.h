// Test-only: a server built from the plug-in's own pieces (a PluginState, a
// ServerControl hooked over a small stand-in main window, the message loop of
// the test thread), run while a client thread talks to it with the blocking
// loopback clients of testing/loopback_client.h.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_loop.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "plugin/commands/command_handlers.h"
#include "plugin/server/connection_table.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/track_advance.h"
#include "sdk/player_operations.h"
#include "testing/loopback_client.h"
#include "testing/temp_folder.h"

namespace server_test {

// One message the stand-in player's own procedure received.
struct PlayerCall {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

// The player's main window: a stopped player with an empty playlist, which
// records every message that reaches its own procedure.
class StandInPlayer {
 public:
  StandInPlayer() : hwnd_(platform::CreateWindow(&StandInPlayer::Proc, this)) {}
  ~StandInPlayer() { platform::DestroyWindow(hwnd_); }
  StandInPlayer(const StandInPlayer&) = delete;
  StandInPlayer& operator=(const StandInPlayer&) = delete;

  HWND hwnd() const { return hwnd_; }
  std::vector<PlayerCall> calls;

  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* self = static_cast<StandInPlayer*>(platform::GetWindowUserData(hwnd));
    if (self != nullptr) self->calls.push_back({hwnd, msg, wparam, lparam});
    if (msg == WM_USER && lparam == IPC_SETVOLUME && static_cast<int>(wparam) == -666) return 128;
    return 0;  // stopped, position 0, no shuffle or repeat, empty playlist
  }

 private:
  HWND hwnd_;
};

// The server under test. Owns the loop of the test thread.
class Server {
 public:
  Server() {
    EXPECT_TRUE(folder.ok()) << "no temporary folder for the settings";
    state.hwndWinamp = player.hwnd();
    state.file.SetDirectory(folder.path());
    state.SetLogFile("");
    state.SetStylesheet("");
    state.response.SetExtendedFormat("");
    state.server.SetPort(0);  // the system picks a free port
    state.access.bIsPluginEnabled = true;
    control = std::make_unique<ServerControl>(
        state, ServerRoutes{.commands = &MakeCommandHandler, .track_advance = &TakeTrackAdvance});
    ServerControl::SetGlobal(control.get());
  }
  ~Server() {
    control->RestoreWindowProc();
    control->CloseListener();
    control.reset();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Start the way init does; the port the listener got.
  int Start() {
    if (!control->Start()) return 0;
    return platform::LocalPort(control->server().sockListen);
  }

  ConnectionTable& connections() { return control->server().connections; }
  SOCKET listener() { return control->server().sockListen; }

  // Runs the loop until client (in its own thread, given the port) returns.
  // Fails the test if that takes longer than limit_ms.
  void Run(int port, const std::function<void(int)>& client, std::int64_t limit_ms = 30000) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      client(port);
      done = true;
      loop.Wake();
    });
    bool timed_out = false;
    auto timer = loop.AddTimer(limit_ms, [&] {
      timed_out = true;
      loop.Quit();
    });
    loop.RunUntil([&] { return done.load(); });
    loop.CancelTimer(timer);
    // A client that has not returned is stuck in a call that times out by
    // itself (every client socket has receive and send timeouts).
    if (!done) loop.RunUntil([&] { return done.load(); });
    thread.join();
    EXPECT_FALSE(timed_out) << "the exchange took longer than " << limit_ms << " ms";
  }

  // Runs the loop until the server holds no connection, at most limit_ms;
  // true when none is left.
  bool RunUntilNoConnections(std::int64_t limit_ms = 5000) {
    bool over = false;
    auto timer = loop.AddTimer(limit_ms, [&] { over = true; });
    loop.RunUntil([&] { return over || connections().size() == 0; });
    loop.CancelTimer(timer);
    return connections().size() == 0;
  }

  // Runs the loop for about ms milliseconds.
  void RunFor(std::int64_t ms) {
    bool over = false;
    loop.AddTimer(ms, [&] { over = true; });
    loop.RunUntil([&] { return over; });
  }

  platform::MessageLoop loop;  // first: windows and sockets need it
  testing_support::TempFolder folder{"quelvar-server"};
  StandInPlayer player;
  PluginState state;
  std::unique_ptr<ServerControl> control;
};

inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace server_test
