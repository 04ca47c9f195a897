// A request to a server that runs on the test's own thread: the loop must
// turn while the answer is awaited, or the server never gets to read.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/message_loop.h"

namespace testing_support {

// Sends a GET for target on the connected socket fd, then turns loop and
// reads until the server closes, an error, or timeout; closes fd. Returns
// what was read (all of it up to then, if the time ran out).
inline std::string GetTurningLoop(platform::MessageLoop& loop, int fd, const std::string& target,
                                  std::chrono::milliseconds timeout) {
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::string answer;
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    close(fd);
    return answer;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    loop.RunOnce(10);
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      break;
    }
  }
  close(fd);
  return answer;
}

}  // namespace testing_support
