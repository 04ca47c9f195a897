// Test-only: a server built from the plug-in's own pieces (a PluginState, a
// ServerControl hooked over a small stand-in main window, the message loop of
// the test thread) and blocking loopback clients for another thread.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "plugin/server/connection_table.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"

namespace server_test {

// A fresh folder under the temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quelvar-server-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made != nullptr ? std::string(made) + "/" : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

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
    state.hwndWinamp = player.hwnd();
    state.SetDirectory(folder.path());
    state.SetLogFile("");
    state.SetStylesheet("");
    state.SetExtendedFormat("");
    state.SetPort(0);  // the system picks a free port
    state.bIsPluginEnabled = true;
    control = std::make_unique<ServerControl>(state);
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
    return platform::LocalPort(state.sockListen);
  }

  ConnectionTable& connections() { return *state.connections; }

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
    loop.RunUntil([&] { return over || state.connections->size() == 0; });
    loop.CancelTimer(timer);
    return state.connections->size() == 0;
  }

  // Runs the loop for about ms milliseconds.
  void RunFor(std::int64_t ms) {
    bool over = false;
    loop.AddTimer(ms, [&] { over = true; });
    loop.RunUntil([&] { return over; });
  }

  platform::MessageLoop loop;  // first: windows and sockets need it
  TempFolder folder;
  StandInPlayer player;
  PluginState state;
  std::unique_ptr<ServerControl> control;
};

// --- Clients (blocking sockets, for the client thread) ---

constexpr int kClientTimeoutMs = 10000;

inline int Connect(int port, int receive_buffer = 0) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval tv{kClientTimeoutMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (receive_buffer > 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What a client read until the server closed, and how it ended.
struct Reply {
  std::string bytes;
  bool closed = false;  // the stream ended cleanly (no reset, no timeout)
};

inline Reply ReadToEnd(int fd) {
  Reply reply;
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      reply.bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    reply.closed = n == 0;
    return reply;
  }
}

// One whole exchange on a new connection.
inline Reply Exchange(int port, std::string_view request) {
  int fd = Connect(port);
  if (fd < 0) return {};
  Reply reply;
  if (SendAll(fd, request)) reply = ReadToEnd(fd);
  close(fd);
  return reply;
}

// True when the server has closed fd's connection (end of stream or reset);
// waits at most wait_ms for it.
inline bool ServerClosed(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return false;
  char c;
  ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
  return n <= 0;
}

inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace server_test
