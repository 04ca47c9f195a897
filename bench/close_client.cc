// A load client for answers that end with the closing of the connection, the
// way the plug-in answers: each connection sends one GET, reads until the
// server closes, and is closed, and only then is the next one opened. So the
// server accepts exactly one connection per answer, whatever framing it uses
// (wrk opens and drops a spare connection after each such answer).
//
//   close_client PORT PATH CONNECTIONS THREADS SECONDS
//
// Talks to 127.0.0.1 only. Prints one line, as bench/run.sh reads it:
//   requests/s p99-ms bytes-per-answer errors
// An answer counts when the server closed after sending something that starts
// with "HTTP/1."; anything else (a refused or reset connection, an empty or
// foreign answer) counts as an error.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int port = 0;
  std::string path;
  int connections = 0;
  int threads = 0;
  int seconds = 0;
};

// What one thread measured.
struct Tally {
  std::uint64_t answers = 0;
  std::uint64_t errors = 0;
  std::uint64_t bytes = 0;
  std::vector<std::uint32_t> latency_us;  // one per answer
};

// One connection slot of a thread: at any time one connection in flight.
struct Slot {
  int fd = -1;
  Clock::time_point started;
  std::size_t sent = 0;
  std::size_t received = 0;
  char head[8] = {};  // the first bytes of the answer, to check it is one
};

class Worker {
 public:
  Worker(const Options& options, int connections, Clock::time_point deadline)
      : options_(options), slots_(static_cast<std::size_t>(connections)), deadline_(deadline) {
    request_ = "GET " + options.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<std::uint16_t>(options.port));
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }

  Tally Run() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
      tally_.errors++;
      return tally_;
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) Open(i);
    epoll_event events[64];
    while (Clock::now() < deadline_) {
      const int ready = epoll_wait(epoll_, events, 64, 100);
      for (int e = 0; e < ready; ++e) Step(events[e].data.u32, events[e].events);
    }
    for (Slot& slot : slots_) {
      if (slot.fd >= 0) close(slot.fd);
    }
    close(epoll_);
    return tally_;
  }

 private:
  void Open(std::size_t i) {
    Slot& slot = slots_[i];
    slot = Slot{};
    slot.started = Clock::now();
    slot.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (slot.fd < 0) {
      tally_.errors++;
      return;
    }
    if (connect(slot.fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0 &&
        errno != EINPROGRESS) {
      Fail(i);
      return;
    }
    epoll_event event{};
    event.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
    event.data.u32 = static_cast<std::uint32_t>(i);
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, slot.fd, &event) != 0) Fail(i);
  }

  void Fail(std::size_t i) {
    tally_.errors++;
    Finish(i);
  }

  // Closes the slot's connection and opens the next one, until the deadline.
  void Finish(std::size_t i) {
    Slot& slot = slots_[i];
    if (slot.fd >= 0) close(slot.fd);  // also takes it out of the epoll set
    slot.fd = -1;
    if (Clock::now() < deadline_) Open(i);
  }

  void Step(std::uint32_t i, std::uint32_t events) {
    Slot& slot = slots_[i];
    if (slot.fd < 0) return;
    if (slot.sent < request_.size()) {
      if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) == 0) return;
      const ssize_t n =
          send(slot.fd, request_.data() + slot.sent, request_.size() - slot.sent, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno != EAGAIN) Fail(i);
        return;
      }
      slot.sent += static_cast<std::size_t>(n);
      if (slot.sent == request_.size()) {
        // Only reading is left.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u32 = i;
        if (epoll_ctl(epoll_, EPOLL_CTL_MOD, slot.fd, &event) != 0) Fail(i);
      }
      return;
    }
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = recv(slot.fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        const std::size_t take =
            std::min<std::size_t>(sizeof slot.head - std::min(slot.received, sizeof slot.head),
                                  static_cast<std::size_t>(n));
        std::memcpy(slot.head + std::min(slot.received, sizeof slot.head), buffer, take);
        slot.received += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EAGAIN) return;
      break;  // the end of the answer, or an error
    }
    if (slot.received > 0 && std::memcmp(slot.head, "HTTP/1.", 7) == 0) {
      tally_.answers++;
      tally_.bytes += slot.received;
      const auto took =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - slot.started);
      tally_.latency_us.push_back(
          static_cast<std::uint32_t>(std::min<std::int64_t>(took.count(), UINT32_MAX)));
    } else {
      tally_.errors++;
    }
    Finish(i);
  }

  const Options& options_;
  std::vector<Slot> slots_;
  Clock::time_point deadline_;
  std::string request_;
  sockaddr_in address_{};
  int epoll_ = -1;
  Tally tally_;
};

bool ParseNumber(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (argc != 6 || !ParseNumber(argv[1], 1, 65535, &options.port) || argv[2][0] != '/' ||
      !ParseNumber(argv[3], 1, 1000, &options.connections) ||
      !ParseNumber(argv[4], 1, 16, &options.threads) ||
      !ParseNumber(argv[5], 1, 600, &options.seconds) || options.threads > options.connections) {
    std::fprintf(stderr, "usage: %s PORT PATH CONNECTIONS THREADS SECONDS (talks to 127.0.0.1)\n",
                 argv[0]);
    return 2;
  }
  options.path = argv[2];
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(options.seconds);
  std::vector<Tally> tallies(static_cast<std::size_t>(options.threads));
  std::vector<std::thread> threads;
  for (int t = 0; t < options.threads; ++t) {
    // The connections shared out as evenly as they go.
    const int share =
        options.connections / options.threads + (t < options.connections % options.threads ? 1 : 0);
    threads.emplace_back([&, t, share] {
      tallies[static_cast<std::size_t>(t)] = Worker(options, share, deadline).Run();
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  Tally total;
  for (Tally& tally : tallies) {
    total.answers += tally.answers;
    total.errors += tally.errors;
    total.bytes += tally.bytes;
    total.latency_us.insert(total.latency_us.end(), tally.latency_us.begin(),
                            tally.latency_us.end());
  }
  double p99_ms = 0;
  if (!total.latency_us.empty()) {
    const std::size_t at =
        std::min(total.latency_us.size() - 1, total.latency_us.size() * 99 / 100);
    std::nth_element(total.latency_us.begin(),
                     total.latency_us.begin() + static_cast<std::ptrdiff_t>(at),
                     total.latency_us.end());
    p99_ms = total.latency_us[at] / 1000.0;
  }
  std::printf("%.0f %.2f %.0f %llu\n", static_cast<double>(total.answers) / elapsed, p99_ms,
              total.answers > 0
                  ? static_cast<double>(total.bytes) / static_cast<double>(total.answers)
                  : 0.0,
              static_cast<unsigned long long>(total.errors));
  return 0;
}
