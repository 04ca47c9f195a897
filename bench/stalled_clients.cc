// Clients that ask for an answer and never read it: each opens a connection
// to 127.0.0.1 with a small receive buffer (so the kernel takes little of
// the answer for it), sends one GET and waits. They hold on for the given
// seconds, then close. bench/run.sh reads the server's memory meanwhile.
//
//   stalled_clients PORT PATH CLIENTS SECONDS
//
// Prints one line: "clients connected and sent", and the number.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kReceiveBuffer = 4096;
constexpr int kMaxClients = 2000;
constexpr int kMaxSeconds = 60;

int ConnectAndAsk(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(request.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PORT PATH CLIENTS SECONDS\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::string request =
      std::string("GET ") + argv[2] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const int clients = std::atoi(argv[3]);
  const int seconds = std::atoi(argv[4]);
  if (port <= 0 || port > 65535 || clients <= 0 || clients > kMaxClients || seconds <= 0 ||
      seconds > kMaxSeconds) {
    std::fprintf(stderr, "%s: a port, 1..%d clients and 1..%d seconds\n", argv[0], kMaxClients,
                 kMaxSeconds);
    return 2;
  }
  std::vector<int> fds;
  for (int i = 0; i < clients; ++i) {
    const int fd = ConnectAndAsk(port, request);
    if (fd >= 0) fds.push_back(fd);
  }
  std::printf("%zu\n", fds.size());
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  for (int fd : fds) close(fd);
  return 0;
}
