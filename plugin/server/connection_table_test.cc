// The connections over real loopback sockets: each is served on its own
// events, reads run to the end of the headers, answers go out without
// blocking and whole, and idle or stalled clients are closed by the limits.
// Requests are answered by an echo here, so what the server read is seen
// exactly; the pages themselves are tested with the dispatch.
#include "plugin/server/connection_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "plugin/server/descriptor_limit.h"
#include "plugin/server/http_request.h"
#include "plugin/server/server_limits.h"
#include "testing/loopback_client.h"
#include "testing/loopback_server.h"

namespace {

using server_test::Pause;
using testing_support::Connect;
using testing_support::Exchange;
using testing_support::ReadToEnd;
using testing_support::Reply;
using testing_support::SendAll;
using testing_support::ServerClosed;

std::string Echo(const std::string& raw) { return "ECHO " + raw; }

// An answer of the given size in a pattern that shows order: a byte lost,
// repeated or out of place makes it differ.
std::string LargeAnswer(std::size_t bytes) {
  std::string answer(bytes, '\0');
  for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<char>('a' + i % 23);
  return answer;
}

class ConnectionTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = server_.Start();
    ASSERT_NE(port_, 0);
    SetAnswer([](HttpRequest& request) { request.sink->Deliver(Echo(request.szRaw)); });
  }

  void SetAnswer(ConnectionTable::ServeFn serve) {
    server_.connections().SetServe([this, serve](HttpRequest& request) {
      served_.push_back(request.szRaw);
      serve(request);
    });
  }

  void SetLimits(std::int64_t header_ms, std::int64_t send_ms) {
    ServerLimits limits;
    limits.header_timeout_ms = header_ms;
    limits.send_timeout_ms = send_ms;
    server_.connections().SetLimits(limits);
  }

  void Run(const std::function<void(int)>& client, std::int64_t limit_ms = 30000) {
    server_.Run(port_, client, limit_ms);
  }
  // A client with a 64 KiB receive buffer asks once and reads to the end:
  // it gets expected, every byte in order, and then the close.
  void ExpectWholeAnswer(const std::string& expected) {
    Run([&](int port) {
      int fd = Connect(port, {.receive_buffer = 64 * 1024});
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(SendAll(fd, "GET /?action=play HTTP/1.1\r\nHost: a\r\n\r\n"));
      Reply r = ReadToEnd(fd);
      EXPECT_TRUE(r.closed);
      EXPECT_EQ(r.bytes.size(), expected.size());
      EXPECT_TRUE(r.bytes == expected) << "the bytes differ from what was handed over";
      close(fd);
    });
  }

  server_test::Server server_;
  int port_ = 0;
  std::vector<std::string> served_;  // every request text served, in order
};

const std::string kRequestA = "GET /?action=play HTTP/1.1\r\nHost: a\r\n\r\n";
const std::string kRequestB = "GET /?action=stop HTTP/1.1\nHost: b\n\n";

TEST_F(ConnectionTableTest, TwoClientsAreAnsweredOnTheirOwnConnections) {
  Run([](int port) {
    int a = Connect(port);
    int b = Connect(port);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(SendAll(a, kRequestA));
    ASSERT_TRUE(SendAll(b, kRequestB));
    Reply ra = ReadToEnd(a);
    Reply rb = ReadToEnd(b);
    EXPECT_EQ(ra.bytes, Echo(kRequestA));
    EXPECT_TRUE(ra.closed);
    EXPECT_EQ(rb.bytes, Echo(kRequestB));
    EXPECT_TRUE(rb.closed);
    close(a);
    close(b);
  });
  EXPECT_EQ(served_.size(), 2u);
}

// A request that ended with its empty line and nothing after it is closed as
// soon as its answer is out; one followed by more bytes lingers for what the
// client still sends, so a close cannot reset the answer away.
TEST_F(ConnectionTableTest, CleanRequestIsClosedOnceAnsweredOthersLinger) {
  struct Case {
    std::string request;
    std::size_t left_open;  // connections the server still holds afterwards
  };
  const Case cases[] = {{kRequestA, 0}, {kRequestA + "MORE", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    int fd = -1;
    Run([&](int port) {
      fd = Connect(port);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(SendAll(fd, c.request));
      Reply reply = ReadToEnd(fd);  // the client keeps its end open
      EXPECT_TRUE(reply.closed);
      EXPECT_EQ(reply.bytes.rfind(Echo(kRequestA), 0), 0u) << reply.bytes;
    });
    server_.RunFor(50);
    EXPECT_EQ(server_.connections().size(), c.left_open);
    close(fd);
    EXPECT_TRUE(server_.RunUntilNoConnections());
  }
}

// Headers that end cleanly but announce a body, which comes a moment later
// (a client that writes headers and body apart): the connection is drained,
// not closed at once, or the body would reset the answer away.
TEST_F(ConnectionTableTest, BodyAfterCleanHeadersDoesNotCutTheAnswer) {
  const std::string answer(1024 * 1024, 'a');
  SetAnswer([&](HttpRequest& request) { request.sink->Deliver(answer); });
  const std::string headers = "POST /?action=play HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
  for (int body_delay_ms : {20, 100}) {
    SCOPED_TRACE(body_delay_ms);
    Run([&](int port) {
      int fd = Connect(port);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(SendAll(fd, headers));
      Pause(body_delay_ms);
      SendAll(fd, "hello");
      Reply reply = ReadToEnd(fd);
      EXPECT_EQ(reply.bytes.size(), answer.size());
      EXPECT_TRUE(reply.closed);
      close(fd);
    });
  }
}

// A request the serving function holds (a login attempt that must wait) is
// kept without an answer and served again when its time comes, while others
// are served meanwhile; at the cap a held one gives way like an idle one.
TEST_F(ConnectionTableTest, AHeldRequestIsServedAgainLaterAndGivesWayAtTheCap) {
  int asked = 0;
  SetAnswer([&](HttpRequest& request) {
    if (request.szRaw == kRequestA && ++asked == 1) {
      request.holdMs = 300;
      return;
    }
    request.sink->Deliver(Echo(request.szRaw));
  });
  std::int64_t held_ms = 0;
  Reply other;
  Run([&](int port) {
    const auto start = std::chrono::steady_clock::now();
    int a = Connect(port);
    ASSERT_GE(a, 0);
    ASSERT_TRUE(SendAll(a, kRequestA));
    other = Exchange(port, kRequestB);  // not held up by the one held
    Reply held = ReadToEnd(a);
    held_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_EQ(held.bytes, Echo(kRequestA));
    EXPECT_TRUE(held.closed);
    close(a);
  });
  EXPECT_EQ(other.bytes, Echo(kRequestB));
  EXPECT_GE(held_ms, 290);
  EXPECT_EQ(asked, 2);

  // Held for long, with room for one connection: the newcomer is served,
  // the held one closed unanswered.
  ServerLimits limits;
  limits.max_connections = 1;
  limits.idle_ms = 100;
  server_.connections().SetLimits(limits);
  SetAnswer([&](HttpRequest& request) {
    if (request.szRaw == kRequestA) {
      request.holdMs = 20000;
      return;
    }
    request.sink->Deliver(Echo(request.szRaw));
  });
  Reply given_way;
  Reply newcomer;
  Run([&](int port) {
    int a = Connect(port);
    ASSERT_GE(a, 0);
    ASSERT_TRUE(SendAll(a, kRequestA));
    Pause(300);
    newcomer = Exchange(port, kRequestB);
    given_way = ReadToEnd(a);
    close(a);
  });
  EXPECT_EQ(newcomer.bytes, Echo(kRequestB));
  EXPECT_EQ(given_way.bytes, "");
  EXPECT_TRUE(given_way.closed);
}

// The empty line that ends the headers, with either line end, also when a
// read ended inside it (only the part from `from` on, less three bytes, is
// searched).
TEST(HasHeaderEndTest, FindsTheEmptyLineFromWhereTheLastReadBegan) {
  const struct {
    const char* text;
    std::size_t from;
    bool end;
  } cases[] = {
      {"", 0, false},
      {"\n", 0, false},
      {"\n\n", 0, true},
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", 0, true},
      {"GET / HTTP/1.1\nHost: h\n\n", 0, true},
      {"GET / HTTP/1.1\r\nHost: h\r\n", 0, false},
      {"GET / HTTP/1.1\r\nHost: h\r\n\r", 0, false},
      {"GET / HTTP/1.1\r\n\rX\n", 0, false},
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", 26, true},     // the read began at the last \r
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\nGET", 27, true},  // the read began after it
      {"\n\nGET / HTTP/1.1\r\nHost: h\r\n", 10, false},    // an end before from does not count
  };
  for (const auto& c : cases) EXPECT_EQ(HasHeaderEnd(c.text, c.from), c.end) << c.text;
}

TEST(AnnouncesBodyTest, ContentLengthAboveZeroOrAnyTransferEncoding) {
  const struct {
    const char* text;
    bool body;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", false},
      {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", false},
      {"POST / HTTP/1.1\r\nContent-Length: 00\r\n\r\n", false},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n", true},
      {"POST / HTTP/1.1\r\ncontent-length:012\n\n", true},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", true},
      {"POST / HTTP/1.1\r\nX-Content-Length: 5\r\n\r\n", false},
      {"GET /?Content-Length:5 HTTP/1.1\r\n\r\n", false},  // the request line is no header
  };
  for (const auto& c : cases) EXPECT_EQ(AnnouncesBody(c.text), c.body) << c.text;
}

// The first connection waits silently while the second is served: the read
// event of the second serves the second.
TEST_F(ConnectionTableTest, ClientThatConnectedFirstButSendsLast) {
  Run([](int port) {
    int first = Connect(port);
    int second = Connect(port);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(SendAll(second, kRequestB));
    Reply r2 = ReadToEnd(second);
    EXPECT_EQ(r2.bytes, Echo(kRequestB));
    EXPECT_FALSE(ServerClosed(first, 0)) << "the silent first client was closed or answered";
    ASSERT_TRUE(SendAll(first, kRequestA));
    Reply r1 = ReadToEnd(first);
    EXPECT_EQ(r1.bytes, Echo(kRequestA));
    close(first);
    close(second);
  });
  ASSERT_EQ(served_.size(), 2u);
  EXPECT_EQ(served_[0], kRequestB);
  EXPECT_EQ(served_[1], kRequestA);
}

TEST_F(ConnectionTableTest, RequestSplitAcrossThreeSendsIsReadWhole) {
  Run([](int port) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, "GET /?acti"));
    Pause(150);
    ASSERT_TRUE(SendAll(fd, "on=play&output=xml HTTP/1.1\r\nHost: x\r"));
    Pause(150);
    ASSERT_TRUE(SendAll(fd, "\n\r\n"));
    EXPECT_EQ(ReadToEnd(fd).bytes,
              Echo("GET /?action=play&output=xml HTTP/1.1\r\nHost: x\r\n\r\n"));
    close(fd);
  });
}

// What the server reads of a request: up to the end of the headers, or its
// first 2511 bytes, cut at a NUL byte.
TEST_F(ConnectionTableTest, WhatIsReadOfARequest) {
  const std::string long_request =
      "GET /?action=play HTTP/1.1\r\nX-Pad: " + std::string(5000, 'p') + "\r\n\r\n";
  using namespace std::string_literals;
  const std::string with_nul = "GET /?action=pl\0ay HTTP/1.1\r\n\r\n"s;
  const std::string with_body = "GET / HTTP/1.1\r\n\r\nbody";
  Run([&](int port) {
    EXPECT_EQ(Exchange(port, long_request).bytes,
              Echo(long_request.substr(0, HttpRequest::kMaxRequestBytes)));
    EXPECT_EQ(Exchange(port, with_nul).bytes, Echo("GET /?action=pl"));
    // Whatever came with the headers stays in the text; nothing more is
    // waited for.
    Reply r = Exchange(port, with_body);
    EXPECT_TRUE(r.bytes == Echo(with_body) || r.bytes == Echo("GET / HTTP/1.1\r\n\r\n")) << r.bytes;
  });
}

// Past the request text's limit the header lines are still read, since the
// ones that say where a request comes from may follow a padded address; a
// header block beyond the header limit is cut there, and a request whose
// headers are long but never end is answered at the header timeout.
TEST_F(ConnectionTableTest, HeaderLinesPastTheRequestLimitAreRead) {
  SetLimits(/*header_ms=*/300, /*send_ms=*/5000);
  struct Seen {
    std::size_t raw, headers;
    bool cut;
  };
  std::vector<Seen> seen;
  SetAnswer([&](HttpRequest& request) {
    seen.push_back({request.szRaw.size(), request.headers.size(), request.headersCut});
    request.sink->Deliver("ok");
  });
  const std::string padded = "GET /?action=play&pad=" + std::string(4000, 'p') +
                             " HTTP/1.1\r\nHost: h\r\nSec-Fetch-Site: cross-site\r\n\r\n";
  const std::string huge =
      "GET /?action=play HTTP/1.1\r\nX-Pad: " + std::string(server_limits::kMaxHeaderBytes, 'x');
  const std::string unended = "GET /?action=play HTTP/1.1\r\nX-Pad: " + std::string(3000, 'x');
  Run([&](int port) {
    EXPECT_EQ(Exchange(port, padded).bytes, "ok");
    EXPECT_EQ(Exchange(port, huge).bytes, "ok");
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, unended));
    EXPECT_EQ(ReadToEnd(fd).bytes, "ok");
    close(fd);
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].raw, HttpRequest::kMaxRequestBytes);
  EXPECT_EQ(seen[0].headers, padded.size());
  EXPECT_FALSE(seen[0].cut);
  EXPECT_EQ(seen[1].headers, server_limits::kMaxHeaderBytes);
  EXPECT_TRUE(seen[1].cut);
  EXPECT_EQ(seen[2].headers, unended.size());
  EXPECT_FALSE(seen[2].cut);
}

// A request longer than what is read, and an answer far larger than the
// socket takes at once: the client still gets every byte and a clean end,
// because the server drains what it did not read before it closes.
TEST_F(ConnectionTableTest, LongRequestStillGetsItsWholeLargeAnswer) {
  const std::string answer = [] {
    std::string text;
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
  }();
  SetAnswer([&](HttpRequest& request) { request.sink->Deliver(answer); });
  std::string request = "GET /?action=playlist HTTP/1.1\r\nX-Pad: ";
  request += std::string(5000 - request.size() - 4, 'x') + "\r\n\r\n";
  ASSERT_EQ(request.size(), 5000u);
  Run([&](int port) {
    for (int round = 0; round < 3; ++round) {
      int fd = Connect(port);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(SendAll(fd, request));
      Pause(50);  // the request is all there before the answer starts
      Reply reply = ReadToEnd(fd);
      EXPECT_TRUE(reply.closed) << "round " << round;
      EXPECT_EQ(reply.bytes.size(), answer.size()) << "round " << round;
      EXPECT_TRUE(reply.bytes == answer) << "round " << round;
      close(fd);
    }
  });
  ASSERT_EQ(served_.size(), 3u);
  EXPECT_EQ(served_[0], request.substr(0, HttpRequest::kMaxRequestBytes));
}

// Headers that never end: what came is answered at the header timeout; a
// connection that sent nothing is closed then without an answer, and one
// that ends its side without sending is answered at once: its request is
// the empty one.
TEST_F(ConnectionTableTest, HeaderTimeout) {
  SetLimits(/*header_ms=*/300, /*send_ms=*/5000);
  Run([](int port) {
    int partial = Connect(port);
    int silent = Connect(port);
    int quitter = Connect(port);
    ASSERT_GE(partial, 0);
    ASSERT_GE(silent, 0);
    ASSERT_GE(quitter, 0);
    ASSERT_TRUE(SendAll(partial, "GET /?action=play HTTP/1.1\r\n"));
    shutdown(quitter, SHUT_WR);
    Reply q = ReadToEnd(quitter);
    EXPECT_EQ(q.bytes, Echo(""));
    EXPECT_TRUE(q.closed);

    Reply p = ReadToEnd(partial);
    EXPECT_EQ(p.bytes, Echo("GET /?action=play HTTP/1.1\r\n"));
    Reply s = ReadToEnd(silent);
    EXPECT_EQ(s.bytes, "");
    EXPECT_TRUE(s.closed);
    close(partial);
    close(silent);
    close(quitter);
  });
  EXPECT_EQ(served_.size(), 2u);
  EXPECT_TRUE(server_.RunUntilNoConnections());
}

// At the cap only an idle connection gives way to a newcomer: while every
// held connection is fresh or trickling its request, the newcomer is closed;
// once the silent ones have been quiet for the idle time, the oldest of them
// goes, never the trickling one, and the rest close at the header timeout,
// none of them answered.
TEST_F(ConnectionTableTest, AtTheCapOnlyIdleConnectionsGiveWay) {
  constexpr int kCap = 8;
  ServerLimits limits;
  limits.max_connections = kCap;
  limits.idle_ms = 300;
  limits.header_timeout_ms = 2500;
  server_.connections().SetLimits(limits);
  const std::string trickled = "GET /?action=trickle HTTP/1.1\r\nHost: t\r\n\r\n";
  Run([&](int port) {
    int trickler = Connect(port);
    ASSERT_GE(trickler, 0);
    std::vector<int> silent;
    for (int i = 1; i < kCap; ++i) {
      silent.push_back(Connect(port));
      ASSERT_GE(silent.back(), 0) << i;
    }
    // Every held connection is fresh: the newcomer is the one closed.
    Reply refused = Exchange(port, kRequestA);
    EXPECT_EQ(refused.bytes, "");
    EXPECT_TRUE(refused.closed || refused.reset);

    // The trickler sends a byte every 100 ms; the others stay silent past
    // the idle time.
    std::size_t sent = 0;
    for (int step = 0; step < 5; ++step) {
      ASSERT_TRUE(SendAll(trickler, trickled.substr(sent++, 1)));
      Pause(100);
    }
    Reply work = Exchange(port, kRequestA);
    EXPECT_EQ(work.bytes, Echo(kRequestA));
    EXPECT_TRUE(ServerClosed(silent.front(), 0)) << "the oldest idle one made room";
    for (std::size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(ServerClosed(silent[i], 0)) << i;
    EXPECT_FALSE(ServerClosed(trickler, 0));

    ASSERT_TRUE(SendAll(trickler, trickled.substr(sent)));
    EXPECT_EQ(ReadToEnd(trickler).bytes, Echo(trickled));
    for (int fd : silent) {
      EXPECT_TRUE(ServerClosed(fd, 5000));
      char c;
      EXPECT_LE(recv(fd, &c, 1, MSG_DONTWAIT), 0) << "a silent connection got an answer";
      close(fd);
    }
    close(trickler);
  });
  EXPECT_EQ(served_.size(), 2u);
  EXPECT_TRUE(server_.RunUntilNoConnections());
}

// A thousand clients that each take two seconds to send their request are
// all answered while a thousand silent ones are held open too; the silent
// ones are closed at the header timeout. The cap is the one the descriptor
// limit gives, as at start-up.
TEST_F(ConnectionTableTest, ThousandTricklingClientsBesideThousandSilentOnes) {
  constexpr int kEach = 1000;
  constexpr int kPieces = 5;
  constexpr int kPieceGapMs = 500;  // the request arrives over two seconds
  ServerLimits limits;
  limits.max_connections = ConnectionCapFor(RaiseDescriptorLimit());
  limits.header_timeout_ms = 4000;
  // Two ends of every connection, in this one process, and some to spare.
  if (limits.max_connections < 2 * kEach + 100) {
    GTEST_SKIP() << "the descriptor limit leaves room for " << limits.max_connections
                 << " connections only";
  }
  server_.connections().SetLimits(limits);
  std::vector<std::string> requests;
  for (int i = 0; i < kEach; ++i) {
    requests.push_back("GET /?action=play&client=" + std::to_string(i) +
                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: trickle\r\n\r\n");
  }
  Run(
      [&](int port) {
        std::vector<int> silent, tricklers;
        for (int i = 0; i < kEach; ++i) {
          silent.push_back(Connect(port));
          tricklers.push_back(Connect(port));
          ASSERT_GE(silent.back(), 0) << i;
          ASSERT_GE(tricklers.back(), 0) << i;
        }
        for (int piece = 0; piece < kPieces; ++piece) {
          for (int i = 0; i < kEach; ++i) {
            const std::string& r = requests[static_cast<std::size_t>(i)];
            const std::size_t from = r.size() * piece / kPieces;
            const std::size_t to = r.size() * (piece + 1) / kPieces;
            ASSERT_TRUE(SendAll(tricklers[static_cast<std::size_t>(i)], r.substr(from, to - from)))
                << i;
          }
          if (piece + 1 < kPieces) Pause(kPieceGapMs);
        }
        int answered = 0;
        for (int i = 0; i < kEach; ++i) {
          const Reply reply = ReadToEnd(tricklers[static_cast<std::size_t>(i)]);
          answered += reply.bytes == Echo(requests[static_cast<std::size_t>(i)]) ? 1 : 0;
          close(tricklers[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(answered, kEach);
        int closed_unanswered = 0;
        for (int fd : silent) {
          char c;
          closed_unanswered += ServerClosed(fd, 6000) && recv(fd, &c, 1, MSG_DONTWAIT) <= 0 ? 1 : 0;
          close(fd);
        }
        EXPECT_EQ(closed_unanswered, kEach);
      },
      60000);
  EXPECT_EQ(served_.size(), static_cast<std::size_t>(kEach));
  EXPECT_TRUE(server_.RunUntilNoConnections());
}

// A client that never reads a large answer holds no one up, and is dropped
// once it has read nothing for the send timeout.
TEST_F(ConnectionTableTest, ClientThatNeverReadsDoesNotStopTheServer) {
  const std::string big(32 * 1024 * 1024, 'b');
  SetAnswer([&](HttpRequest& request) {
    if (request.szRaw.find("big") != std::string::npos) {
      request.sink->Deliver(big);
    } else {
      request.sink->Deliver(Echo(request.szRaw));
    }
  });
  SetLimits(/*header_ms=*/5000, /*send_ms=*/400);
  Run([&](int port) {
    int stalled = Connect(port, {.receive_buffer = 4096});
    ASSERT_GE(stalled, 0);
    ASSERT_TRUE(SendAll(stalled, "GET /big HTTP/1.1\r\n\r\n"));
    Pause(100);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Exchange(port, kRequestB).bytes, Echo(kRequestB)) << i;
    }
    Pause(1500);  // past the send timeout
    // The stalled client finds its answer cut short: it was dropped.
    Reply rest = ReadToEnd(stalled);
    EXPECT_LT(rest.bytes.size(), big.size());
    close(stalled);
  });
  EXPECT_EQ(served_.size(), 4u);
  EXPECT_TRUE(server_.RunUntilNoConnections());
}

// Answers held for clients that take nothing are capped: past the cap the
// one that has taken nothing the longest is dropped, and the newest answers
// stay whole; a client that reads is served throughout.
TEST_F(ConnectionTableTest, AnswersHeldForClientsThatNeverReadAreCapped) {
  // Larger than the kernel takes for a client at once (its send buffer
  // grows to 4 MB at most), so most of each answer is held here.
  constexpr std::size_t kAnswer = 8 * 1024 * 1024;
  constexpr std::size_t kCap = 2 * kAnswer;
  constexpr int kStalled = 6;
  const std::string big(kAnswer, 'b');
  SetAnswer([&](HttpRequest& request) {
    request.sink->Deliver(request.szRaw.find("big") != std::string::npos ? big
                                                                         : Echo(request.szRaw));
  });
  ServerLimits limits;
  limits.max_pending_bytes = kCap;
  server_.connections().SetLimits(limits);
  std::vector<int> stalled;
  std::size_t held_after_all = 0;
  Run([&](int port) {
    for (int i = 0; i < kStalled; ++i) {
      stalled.push_back(Connect(port, {.receive_buffer = 4096}));
      ASSERT_GE(stalled.back(), 0);
      ASSERT_TRUE(SendAll(stalled.back(), "GET /big HTTP/1.1\r\n\r\n"));
      // Served in this order, each after the one before.
      EXPECT_EQ(Exchange(port, kRequestB).bytes, Echo(kRequestB)) << i;
    }
  });
  held_after_all = server_.connections().pending_bytes();
  EXPECT_LE(held_after_all, kCap);
  EXPECT_GT(held_after_all, 0u);  // the newest are held, not dropped
  Run([&](int) {
    // The oldest stalled clients were dropped: their answers end short.
    const Reply first = ReadToEnd(stalled.front());
    EXPECT_LT(first.bytes.size(), big.size());
    // The newest one's answer is still whole for it to take.
    const Reply last = ReadToEnd(stalled.back());
    EXPECT_EQ(last.bytes.size(), big.size());
    for (int fd : stalled) close(fd);
  });
  EXPECT_TRUE(server_.RunUntilNoConnections());
  EXPECT_EQ(server_.connections().pending_bytes(), 0u);
}

// A full table of connections that are all being answered takes no newcomer:
// answers in progress are not cut for it.
TEST_F(ConnectionTableTest, FullTableOfAnswersInProgressRefusesANewcomer) {
  const std::string big(32 * 1024 * 1024, 'b');
  SetAnswer([&](HttpRequest& request) { request.sink->Deliver(big); });
  ServerLimits limits;
  limits.max_connections = 2;
  server_.connections().SetLimits(limits);
  Run([&](int port) {
    int a = Connect(port, {.receive_buffer = 4096});
    int b = Connect(port, {.receive_buffer = 4096});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(SendAll(a, kRequestA));
    ASSERT_TRUE(SendAll(b, kRequestA));
    Pause(200);  // both are being answered
    int newcomer = Connect(port);
    ASSERT_GE(newcomer, 0);
    Reply refused = ReadToEnd(newcomer);
    EXPECT_EQ(refused.bytes, "");
    EXPECT_FALSE(ServerClosed(a, 0));
    EXPECT_FALSE(ServerClosed(b, 0));
    close(a);
    close(b);
    close(newcomer);
  });
  EXPECT_EQ(served_.size(), 2u);
}

// Nor does a full table of connections whose answers are out and whose
// clients still send: closing one for the newcomer would reset the end of
// its answer away.
TEST_F(ConnectionTableTest, FullTableOfDrainingConnectionsRefusesANewcomer) {
  const std::string answer(1024 * 1024, 'a');
  SetAnswer([&](HttpRequest& request) { request.sink->Deliver(answer); });
  ServerLimits limits;
  limits.max_connections = 1;
  server_.connections().SetLimits(limits);
  Run([&](int port) {
    int a = Connect(port);
    ASSERT_GE(a, 0);
    ASSERT_TRUE(SendAll(a, kRequestA + "MORE"));  // more than one request: drained
    Pause(100);
    int newcomer = Connect(port);
    ASSERT_GE(newcomer, 0);
    Pause(100);
    SendAll(a, "X");
    Reply reply = ReadToEnd(a);
    EXPECT_EQ(reply.bytes.size(), answer.size());
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(ReadToEnd(newcomer).bytes, "");
    close(a);
    close(newcomer);
  });
}

// A slow reader is not a stalled one: the send timeout counts from the last
// piece the client took, so one that keeps reading gets everything.
TEST_F(ConnectionTableTest, SlowButSteadyReaderGetsTheWholeAnswer) {
  // Far more than the kernel holds, and read over several send timeouts.
  const std::string big(32 * 1024 * 1024, 's');
  SetAnswer([&](HttpRequest& request) { request.sink->Deliver(big); });
  SetLimits(/*header_ms=*/5000, /*send_ms=*/1000);
  Run([&](int port) {
    int fd = Connect(port, {.receive_buffer = 64 * 1024});
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, kRequestA));
    std::size_t total = 0;
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
      Pause(50);
      std::size_t round = 0;
      ssize_t n = 0;
      while (round < buffer.size() &&
             (n = recv(fd, buffer.data() + round, buffer.size() - round, 0)) > 0) {
        round += static_cast<std::size_t>(n);
      }
      total += round;
      if (n <= 0) break;
    }
    EXPECT_EQ(total, big.size());
    close(fd);
  });
}

// A connection closed while its own request is being served (everything
// closed from inside the answer, as a quit in a nested loop would) is not
// used afterwards and its answer goes nowhere.
TEST_F(ConnectionTableTest, ClosedWhileServingItsOwnRequest) {
  SetAnswer([this](HttpRequest& request) {
    server_.connections().CloseAll();
    request.sink->Deliver("late");
  });
  Run([](int port) {
    Reply r = Exchange(port, kRequestA);
    EXPECT_EQ(r.bytes, "");
  });
  EXPECT_TRUE(server_.RunUntilNoConnections());
}

// Without an answer (a format setting that sends nothing) the connection is
// closed all the same.
TEST_F(ConnectionTableTest, RequestWithoutAnAnswerIsClosed) {
  SetAnswer([](HttpRequest&) {});
  Run([](int port) {
    Reply r = Exchange(port, kRequestA);
    EXPECT_EQ(r.bytes, "");
    EXPECT_TRUE(r.closed);
  });
  EXPECT_EQ(served_.size(), 1u);
}

// An answer handed over by view (the page writer's reused buffer): what the
// socket does not take at once is copied, so the client gets every byte in
// order although the buffer is overwritten as soon as the call returns; a
// second answer for the request is dropped.
TEST_F(ConnectionTableTest, AnswerHandedOverByViewArrivesWholeWhenTheBufferIsReused) {
  // Far more than the kernel takes at once, in a pattern that shows order.
  const std::string expected = LargeAnswer(32 * 1024 * 1024);
  std::string buffer;
  SetAnswer([&](HttpRequest& request) {
    buffer = expected;
    request.sink->DeliverCopy(buffer);
    buffer.assign(buffer.size(), 'x');
    request.sink->DeliverCopy("late");
    request.sink->Deliver("later");
  });
  ExpectWholeAnswer(expected);
}

// An answer handed over in its own buffer (a page's), from a start past the
// buffer's head room: when the socket does not take it at once and it fills
// most of the buffer, the buffer itself is taken (left empty for its owner,
// who may reuse it at once) and given back to home once every byte is out;
// a small answer in a large buffer is copied and the buffer stays; a home
// gone meanwhile changes nothing for the client.
TEST_F(ConnectionTableTest, AnswerHandedOverInItsBufferIsTakenWholeOrCopied) {
  constexpr std::size_t kStart = 640;
  struct Case {
    const char* what;
    std::size_t answer_bytes;
    std::size_t buffer_room;
    bool home_goes;
    bool taken;
  };
  const Case cases[] = {
      {"large answer filling its buffer", 16 * 1024 * 1024, 0, false, true},
      {"large answer, home gone before it is sent", 16 * 1024 * 1024, 0, true, true},
      {"small answer in a large buffer", 2 * 1024 * 1024, 32 * 1024 * 1024, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = LargeAnswer(c.answer_bytes);
    auto home = std::make_shared<std::string>();
    std::string buffer;
    bool left_empty = false;
    SetAnswer([&](HttpRequest& request) {
      buffer.reserve(c.buffer_room);
      buffer.assign(kStart, '-');
      buffer.append(expected);
      request.sink->DeliverBuffer(buffer, kStart, home);
      left_empty = buffer.empty();
      if (c.home_goes) home.reset();
      // The owner's next page, built at once.
      buffer.assign(kStart + 10, 'x');
    });
    ExpectWholeAnswer(expected);
    EXPECT_EQ(left_empty, c.taken);
    if (home != nullptr) {
      // Given back: the whole buffer, answer and head room.
      EXPECT_EQ(home->capacity() >= kStart + c.answer_bytes, c.taken);
    }
  }
}

// What a newly adopted connection already brought is dealt with during the
// adoption, before the loop runs again: a whole request is answered, and so
// is a client that ended its side without a word (its request is empty).
TEST_F(ConnectionTableTest, WhatCameWithTheConnectionIsHandledWhenItIsAdopted) {
  struct Case {
    const char* what;
    std::string sent;
    bool client_closes;
    std::size_t served;
  };
  const Case cases[] = {
      {"whole request", kRequestA, false, 1},
      {"client ended its side without a word", "", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    served_.clear();
    // A listener of the test's own, so that nothing accepts before Adopt.
    SOCKET listener = platform::OpenTcpSocket();
    ASSERT_NE(listener, INVALID_SOCKET);
    ASSERT_EQ(platform::Bind(listener, testing_support::LoopbackAddress(0)), 0);
    ASSERT_EQ(platform::Listen(listener, 4), 0);
    int client = Connect(platform::LocalPort(listener));
    ASSERT_GE(client, 0);
    ASSERT_TRUE(SendAll(client, c.sent));
    if (c.client_closes) shutdown(client, SHUT_WR);
    Pause(50);  // what the client sent is at the server's end
    SOCKET s = platform::Accept(listener);
    ASSERT_NE(s, INVALID_SOCKET);

    server_.connections().Adopt(s);
    EXPECT_EQ(served_.size(), c.served);
    if (c.client_closes) {
      // Its stream has ended as well: nothing is left to wait for.
      EXPECT_EQ(server_.connections().size(), 0u);
    }

    ASSERT_TRUE(server_.RunUntilNoConnections());
    Reply reply = ReadToEnd(client);
    EXPECT_EQ(reply.bytes, Echo(c.sent));
    EXPECT_TRUE(reply.closed);
    EXPECT_FALSE(reply.reset);
    close(client);
    platform::CloseSocket(listener);
  }
}

}  // namespace
