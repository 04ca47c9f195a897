// Test support: blocking TCP clients on 127.0.0.1 for tests of servers that
// run on another thread or in another process. Every client socket has
// receive and send timeouts, so a client never waits on a stuck server for
// longer than that. Header only, no test framework needed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

// How long one receive or one send of a client may wait, unless the caller
// gives another limit.
constexpr int kClientTimeoutMs = 10000;

// 127.0.0.1:port (0: any port the system picks).
inline sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port of 127.0.0.1 that was free a moment ago (another program may take it
// since); 0 when none could be had.
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(fd);
  return bound ? ntohs(address.sin_port) : 0;
}

struct ClientOptions {
  int timeout_ms = kClientTimeoutMs;  // for each receive and each send; > 0
  int receive_buffer = 0;             // SO_RCVBUF before connecting; 0 keeps the default
  // The client's own address, another of 127.0.0.0/8 (all of it is this
  // machine's), so that one process can be several clients to a server
  // that tells clients by address; null: whatever the system picks.
  const char* source = nullptr;
};

// A blocking socket connected to 127.0.0.1:port, or -1 when nothing accepts
// there. The caller owns the descriptor and closes it. The connection is
// complete in the kernel as soon as this returns, before the server accepts.
inline int Connect(int port, const ClientOptions& options = {}) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval timeout{options.timeout_ms / 1000, (options.timeout_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (options.receive_buffer > 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &options.receive_buffer, sizeof options.receive_buffer);
  }
  if (options.source != nullptr) {
    sockaddr_in own = LoopbackAddress(0);
    if (inet_pton(AF_INET, options.source, &own.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) {
      close(fd);
      return -1;
    }
  }
  const sockaddr_in address = LoopbackAddress(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True while something accepts connections on 127.0.0.1:port.
inline bool Accepts(int port) {
  const int fd = Connect(port);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Sends all of data; false when the peer is gone or a send timed out. Never
// raises SIGPIPE.
inline bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What a client read until the stream ended, and how it ended.
struct Reply {
  std::string bytes;
  bool closed = false;  // the stream ended cleanly (no reset, no timeout)
  bool reset = false;   // the peer reset it
};

// Reads fd until the peer closes, resets or a receive times out.
inline Reply ReadToEnd(int fd) {
  Reply reply;
  char buffer[65536];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      reply.bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    reply.closed = n == 0;
    reply.reset = n < 0 && errno == ECONNRESET;
    return reply;
  }
}

// Sends request on fd, reads the answer to its end, and closes fd (which it
// takes over). A request that could not be sent whole gives an empty Reply.
inline Reply ExchangeOn(int fd, std::string_view request) {
  Reply reply;
  if (SendAll(fd, request)) reply = ReadToEnd(fd);
  close(fd);
  return reply;
}

// One whole exchange on a new connection to 127.0.0.1:port; an empty Reply
// when nothing accepts there.
inline Reply Exchange(int port, std::string_view request, const ClientOptions& options = {}) {
  const int fd = Connect(port, options);
  if (fd < 0) return {};
  return ExchangeOn(fd, request);
}

// True when the server has closed fd's connection (end of stream or reset)
// within wait_ms. Reads at most one byte, without waiting.
inline bool ServerClosed(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return false;
  char c;
  return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

}  // namespace testing_support
