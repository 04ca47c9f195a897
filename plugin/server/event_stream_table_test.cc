// Event streams in the connection table, over real loopback sockets: a
// stream stays open and gets every event broadcast, counts as a connection
// and ends with its client; one whose client does not read is dropped at
// its cap, and the heartbeat keeps a quiet stream talking.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <string>

#include "plugin/server/connection_table.h"
#include "plugin/server/http_request.h"
#include "testing/loopback_client.h"
#include "testing/loopback_server.h"

namespace {

using server_test::Pause;
using testing_support::Connect;
using testing_support::Exchange;
using testing_support::SendAll;
using testing_support::ServerClosed;

const std::string kStart = "START\n";

// What fd has received until it holds want bytes or wait_ms have passed.
std::string ReadFor(int fd, std::size_t want, int wait_ms) {
  std::string bytes;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (bytes.size() < want) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

class EventStreamTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = server_.Start();
    ASSERT_NE(port_, 0);
    // "stream" opens a stream; "push N" broadcasts N events of 8 KiB to
    // the streams, from the loop's thread as the server's feed does.
    server_.connections().SetServe([this](HttpRequest& request) {
      if (request.szRaw.find("stream") != std::string::npos) {
        request.streams = true;
        request.sink->Deliver(kStart);
        return;
      }
      const std::size_t push = request.szRaw.find("push ");
      if (push != std::string::npos) {
        const int count = std::stoi(request.szRaw.substr(push + 5));
        for (int i = 0; i < count; ++i) server_.connections().Broadcast(Event(i));
      }
      streams_seen_ = server_.connections().stream_count();
      request.sink->Deliver("OK");
    });
  }
  // Event i, 8 KiB whatever i is.
  static std::string Event(int i) {
    std::string event = "data: " + std::to_string(i % 10) + std::string(8183, '.') + "\n\n";
    return event;
  }
  void Run(const std::function<void(int)>& client) { server_.Run(port_, client, 30000); }

  server_test::Server server_;
  int port_ = 0;
  std::size_t streams_seen_ = 0;
};

TEST_F(EventStreamTableTest, AStreamStaysOpenGetsEveryEventAndEndsWithItsClient) {
  Run([&](int port) {
    const int a = Connect(port);
    const int b = Connect(port);
    ASSERT_TRUE(SendAll(a, "GET /stream HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(SendAll(b, "GET /stream HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(ReadFor(a, kStart.size(), 2000), kStart);
    EXPECT_EQ(ReadFor(b, kStart.size(), 2000), kStart);
    EXPECT_EQ(Exchange(port, "GET /push 3 HTTP/1.1\r\n\r\n").bytes, "OK");
    const std::string events = Event(0) + Event(1) + Event(2);
    EXPECT_EQ(ReadFor(a, events.size(), 2000), events);
    EXPECT_EQ(ReadFor(b, events.size(), 2000), events);
    EXPECT_FALSE(ServerClosed(a, 100));  // still open after its events
    close(b);
    Pause(100);
    EXPECT_EQ(Exchange(port, "GET /push 1 HTTP/1.1\r\n\r\n").bytes, "OK");
    EXPECT_EQ(ReadFor(a, Event(0).size(), 2000), Event(0));
    close(a);
  });
  // Both counted while open; the one closed had gone by the second push.
  EXPECT_EQ(streams_seen_, 1u);
  EXPECT_TRUE(server_.RunUntilNoConnections());
  EXPECT_EQ(server_.connections().stream_count(), 0u);
}

TEST_F(EventStreamTableTest, AClientThatDoesNotReadIsDroppedAtItsCap) {
  ServerLimits limits;
  limits.max_stream_pending_bytes = 16 * 1024;
  server_.connections().SetLimits(limits);
  Run([&](int port) {
    const int stalled = Connect(port, {.receive_buffer = 4096});
    const int reader = Connect(port);
    ASSERT_TRUE(SendAll(stalled, "GET /stream HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(SendAll(reader, "GET /stream HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(ReadFor(reader, kStart.size(), 2000), kStart);
    // Far more than the socket buffers and the cap hold for the one that
    // never reads; the one that reads takes every event.
    std::string read;
    for (int round = 0; round < 20; ++round) {
      EXPECT_EQ(Exchange(port, "GET /push 20 HTTP/1.1\r\n\r\n").bytes, "OK");
      read += ReadFor(reader, 20 * Event(0).size(), 2000);
    }
    EXPECT_EQ(read.size(), 400 * Event(0).size());
    EXPECT_EQ(streams_seen_, 1u);  // the stalled one went
    close(stalled);
    close(reader);
  });
  EXPECT_LE(server_.connections().pending_bytes(), 16u * 1024u);
}

TEST_F(EventStreamTableTest, HeartbeatKeepsAQuietStreamTalking) {
  ServerLimits limits;
  limits.event_heartbeat_ms = 100;
  server_.connections().SetLimits(limits);
  Run([&](int port) {
    const int fd = Connect(port);
    ASSERT_TRUE(SendAll(fd, "GET /stream HTTP/1.1\r\n\r\n"));
    const std::string beats = kStart + ": heartbeat\n\n: heartbeat\n\n";
    EXPECT_EQ(ReadFor(fd, beats.size(), 2000), beats);
    close(fd);
  });
  EXPECT_TRUE(server_.RunUntilNoConnections());
}

}  // namespace
