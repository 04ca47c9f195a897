#include "platform/socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_loop.h"
#include "platform/window.h"
#include "testing/loopback_client.h"

namespace platform {
namespace {

constexpr UINT kSocketMsg = 2029;
constexpr long kServerEvents = FD_ACCEPT | FD_READ;  // what the server selects
// Long enough for a spinning level-triggered fd to post again many times.
constexpr int kQuietMs = 100;
constexpr int kPatienceMs = 3000;

struct Event {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

struct Recorder {
  std::vector<Event> events;
  std::function<void(const Event&)> on_event;
};

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* recorder = static_cast<Recorder*>(GetWindowUserData(hwnd));
  recorder->events.push_back({hwnd, msg, wparam, lparam});
  if (recorder->on_event) recorder->on_event(recorder->events.back());
  return 0;
}

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { hwnd_ = CreateWindow(RecordingProc, &recorder_); }

  void TearDown() override {
    for (int fd : clients_) close(fd);
    for (SOCKET s : sockets_) CloseSocket(s);
    DestroyWindow(hwnd_);
  }

  // A selected listener on 127.0.0.1, on a port the system picks.
  SOCKET OpenListener(long events = kServerEvents) {
    SOCKET s = OpenTcpSocket();
    EXPECT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(Bind(s, testing_support::LoopbackAddress(0)), 0);
    EXPECT_EQ(Listen(s, 5), 0);
    EXPECT_EQ(AsyncSelect(s, hwnd_, kSocketMsg, events), 0);
    port_ = LocalPort(s);
    EXPECT_GT(port_, 0);
    sockets_.push_back(s);
    return s;
  }

  // A plain blocking client; the handshake completes before any Accept.
  int Connect(int receive_buffer = 0) {
    const int fd = testing_support::Connect(port_, {.receive_buffer = receive_buffer});
    EXPECT_GE(fd, 0) << "nothing accepts on port " << port_;
    if (fd >= 0) clients_.push_back(fd);
    return fd;
  }

  SOCKET AcceptOne(SOCKET listener) {
    SOCKET s = Accept(listener);
    EXPECT_NE(s, INVALID_SOCKET) << LastSocketError();
    if (s != INVALID_SOCKET) sockets_.push_back(s);
    return s;
  }

  // Dispatches until at least count events were recorded, or gives up.
  bool PumpUntil(std::size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (recorder_.events.size() < count && std::chrono::steady_clock::now() < deadline)
      loop_.RunOnce(10);
    return recorder_.events.size() >= count;
  }

  // Dispatches for a while; whatever should not come has had time to.
  void PumpFor(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) loop_.RunOnce(5);
  }

  std::vector<long> EventsOf(SOCKET s) const {
    std::vector<long> result;
    for (const Event& e : recorder_.events) {
      if (e.wparam == static_cast<WPARAM>(s)) result.push_back(static_cast<long>(e.lparam));
    }
    return result;
  }

  MessageLoop loop_;
  Recorder recorder_;
  HWND hwnd_ = nullptr;
  int port_ = 0;
  std::vector<int> clients_;
  std::vector<SOCKET> sockets_;
};

TEST_F(SocketTest, AcceptIsPostedOnceUntilAcceptArmsItAgain) {
  SOCKET listener = OpenListener();
  Connect();
  Connect();
  ASSERT_TRUE(PumpUntil(1));
  PumpFor(kQuietMs);
  ASSERT_EQ(recorder_.events.size(), 1u);  // two connections wait, one event
  const Event& e = recorder_.events[0];
  EXPECT_EQ(e.hwnd, hwnd_);
  EXPECT_EQ(e.msg, kSocketMsg);
  EXPECT_EQ(e.wparam, static_cast<WPARAM>(listener));
  EXPECT_EQ(LowWord(e.lparam), static_cast<unsigned>(FD_ACCEPT));
  EXPECT_EQ(HighWord(e.lparam), 0u);

  AcceptOne(listener);
  ASSERT_TRUE(PumpUntil(2));  // the second connection still waits
  AcceptOne(listener);
  PumpFor(kQuietMs);
  EXPECT_EQ(EventsOf(listener), (std::vector<long>{FD_ACCEPT, FD_ACCEPT}));

  // Nothing waits: Accept fails, but arms the event for the next one.
  EXPECT_EQ(Accept(listener), INVALID_SOCKET);
  EXPECT_EQ(LastSocketError(), EAGAIN);
  Connect();
  ASSERT_TRUE(PumpUntil(3));
  EXPECT_EQ(EventsOf(listener).size(), 3u);
  EXPECT_EQ(recorder_.events.size(), 3u);  // a listener never reports FD_READ
}

TEST_F(SocketTest, AcceptedSocketInheritsTheSelectionAndReadsOnceUntilRecv) {
  SOCKET listener = OpenListener();
  int client = Connect();
  ASSERT_EQ(send(client, "hello", 5, 0), 5);  // arrives with the connection
  ASSERT_TRUE(PumpUntil(1));
  SOCKET s = AcceptOne(listener);
  ASSERT_TRUE(PumpUntil(2));  // armed for read at once
  PumpFor(kQuietMs);
  ASSERT_EQ(EventsOf(s), std::vector<long>{FD_READ});  // unread, still one
  const Event& e = recorder_.events.back();
  EXPECT_EQ(e.hwnd, hwnd_);
  EXPECT_EQ(e.msg, kSocketMsg);

  // Each step either has the client send a byte (which must be reported) or
  // the server receive, after which a read event follows only while
  // unread data remains.
  struct Step {
    const char* client_sends;
    std::size_t recv_len;
    const char* received;
    bool reported_after;
  };
  const Step steps[] = {
      {nullptr, 2, "he", true},     // three bytes remain: reported again
      {nullptr, 10, "llo", false},  // all read: quiet until more comes
      {"!", 0, nullptr, false},     // new data: reported without a Recv
      {nullptr, 10, "!", false},
  };
  char buffer[16];
  for (const Step& step : steps) {
    if (step.client_sends != nullptr) {
      ASSERT_EQ(send(client, step.client_sends, 1, 0), 1);
      ASSERT_TRUE(PumpUntil(recorder_.events.size() + 1));
      EXPECT_EQ(recorder_.events.back().wparam, static_cast<WPARAM>(s));
      EXPECT_EQ(recorder_.events.back().lparam, FD_READ);
      continue;
    }
    ssize_t n = Recv(s, buffer, step.recv_len);
    ASSERT_EQ(n, static_cast<ssize_t>(std::string(step.received).size()));
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), step.received);
    std::size_t before = EventsOf(s).size();
    if (step.reported_after) {
      ASSERT_TRUE(PumpUntil(recorder_.events.size() + 1));
    }
    PumpFor(kQuietMs);
    EXPECT_EQ(EventsOf(s).size(), before + (step.reported_after ? 1 : 0)) << step.received;
  }

  // The peer's close shows as a read event, and Recv then returns 0.
  std::size_t before = recorder_.events.size();
  close(client);
  clients_.clear();
  ASSERT_TRUE(PumpUntil(before + 1));
  EXPECT_EQ(recorder_.events.back().wparam, static_cast<WPARAM>(s));
  EXPECT_EQ(recorder_.events.back().lparam, FD_READ);
  EXPECT_EQ(Recv(s, buffer, sizeof(buffer)), 0);
  for (long event : EventsOf(s)) EXPECT_EQ(event, FD_READ);  // no FD_WRITE: not inherited
}

TEST_F(SocketTest, WriteIsPostedWhenAFullSendBufferDrains) {
  SOCKET listener = OpenListener();
  int client = Connect(4096);
  ASSERT_TRUE(PumpUntil(1));
  SOCKET s = AcceptOne(listener);
  int small = 4096;
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  ASSERT_EQ(AsyncSelect(s, hwnd_, kSocketMsg, FD_READ | FD_WRITE), 0);
  // A writable socket reports it once at selection, then stays quiet.
  ASSERT_TRUE(PumpUntil(2));
  PumpFor(kQuietMs);
  ASSERT_EQ(EventsOf(s), std::vector<long>{FD_WRITE});

  // A send that takes everything arms nothing.
  ASSERT_EQ(Send(s, "x", 1), 1);
  PumpFor(kQuietMs);
  ASSERT_EQ(EventsOf(s).size(), 1u);

  // Fill the buffers while the client reads nothing. Loopback goes on moving
  // data into the client's window for a moment after a short send, so keep
  // at it until, after a pause, nothing more fits.
  const std::string chunk(16384, 'a');
  bool settled = false;
  for (int round = 0; round < 100 && !settled; ++round) {
    bool took_some = false;
    for (int i = 0; i < 1000; ++i) {
      ssize_t n = Send(s, chunk.data(), chunk.size());
      if (n > 0) took_some = true;
      if (n < static_cast<ssize_t>(chunk.size())) {
        if (n < 0) {
          EXPECT_EQ(LastSocketError(), EAGAIN);
        }
        break;
      }
    }
    settled = !took_some;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(settled);
  // Write events the filling itself earned are history; from here on the
  // count must not move while the client reads nothing.
  PumpFor(kQuietMs);
  std::size_t filled = EventsOf(s).size();
  PumpFor(kQuietMs);
  EXPECT_EQ(EventsOf(s).size(), filled);  // still full: no write event

  // The client drains; the socket can take more and says so once.
  fcntl(client, F_SETFL, fcntl(client, F_GETFL) | O_NONBLOCK);
  char sink[65536];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (EventsOf(s).size() <= filled && std::chrono::steady_clock::now() < deadline) {
    while (read(client, sink, sizeof(sink)) > 0) {
    }
    loop_.RunOnce(10);
  }
  PumpFor(kQuietMs);
  EXPECT_EQ(EventsOf(s).size(), filled + 1);
  for (long event : EventsOf(s)) EXPECT_EQ(event, FD_WRITE);
}

TEST_F(SocketTest, PeerCloseIsPostedOnceAsCloseAndAsReadUntilRecv) {
  SOCKET listener = OpenListener();
  int client = Connect();
  ASSERT_TRUE(PumpUntil(1));
  SOCKET s = AcceptOne(listener);
  ASSERT_EQ(AsyncSelect(s, hwnd_, kSocketMsg, FD_READ | FD_CLOSE), 0);
  close(client);
  clients_.clear();
  ASSERT_TRUE(PumpUntil(3));
  PumpFor(kQuietMs);
  EXPECT_EQ(EventsOf(s), (std::vector<long>{FD_READ, FD_CLOSE}));
  // The end of the stream stays readable, so Recv arms a read event again;
  // the close is never reported twice.
  char buffer[8];
  EXPECT_EQ(Recv(s, buffer, sizeof(buffer)), 0);
  ASSERT_TRUE(PumpUntil(4));
  PumpFor(kQuietMs);
  EXPECT_EQ(EventsOf(s), (std::vector<long>{FD_READ, FD_CLOSE, FD_READ}));
}

TEST_F(SocketTest, ClosedOrUnselectedSocketsPostNothing) {
  // Closed with a connection waiting: the event must not come, nor reach a
  // new socket that gets the same descriptor number.
  SOCKET listener = OpenListener();
  Connect();
  ASSERT_EQ(CloseSocket(listener), 0);
  sockets_.clear();
  // The loop forgot the descriptor: whatever takes the number next can be
  // watched.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(dup2(fds[0], listener), listener);
  EXPECT_TRUE(loop_.WatchFd(listener, EPOLLIN, [](std::uint32_t) {}));
  loop_.UnwatchFd(listener);
  close(listener);
  close(fds[0]);
  close(fds[1]);
  SOCKET reused = OpenTcpSocket();
  sockets_.push_back(reused);
  ASSERT_EQ(Bind(reused, testing_support::LoopbackAddress(0)), 0);
  ASSERT_EQ(Listen(reused, 5), 0);
  port_ = LocalPort(reused);
  Connect();
  PumpFor(kQuietMs);
  EXPECT_TRUE(recorder_.events.empty());

  // Selecting no events cancels a selection.
  SOCKET cancelled = OpenListener();
  ASSERT_EQ(AsyncSelect(cancelled, hwnd_, kSocketMsg, 0), 0);
  Connect();
  PumpFor(kQuietMs);
  EXPECT_TRUE(recorder_.events.empty());
}

TEST_F(SocketTest, SelectionAndBindFailures) {
  OpenListener();
  SOCKET s = OpenTcpSocket();
  sockets_.push_back(s);
  HWND dead = CreateWindow(RecordingProc, &recorder_);
  DestroyWindow(dead);
  int closed_fd = dup(s);
  close(closed_fd);

  struct Case {
    const char* what;
    std::function<int()> call;
    int error;
  };
  const Case cases[] = {
      {"dead window", [&] { return AsyncSelect(s, dead, kSocketMsg, FD_READ); }, EINVAL},
      {"unknown event", [&] { return AsyncSelect(s, hwnd_, kSocketMsg, 0x4000); }, EINVAL},
      {"closed descriptor", [&] { return AsyncSelect(closed_fd, hwnd_, kSocketMsg, FD_READ); },
       EBADF},
      {"port taken by a listener", [&] { return Bind(s, testing_support::LoopbackAddress(port_)); },
       EADDRINUSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), -1) << c.what;
    EXPECT_EQ(LastSocketError(), c.error) << c.what;
  }

  // A thread without a loop has nothing to deliver events with.
  int result = 0, error = 0;
  std::thread([&] {
    result = AsyncSelect(s, hwnd_, kSocketMsg, FD_READ);
    error = LastSocketError();
  }).join();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(error, EINVAL);
}

TEST_F(SocketTest, AddressesOfAConnection) {
  SOCKET listener = OpenListener();
  Connect();
  ASSERT_TRUE(PumpUntil(1));
  SOCKET s = AcceptOne(listener);
  EXPECT_EQ(PeerAddress(s), htonl(INADDR_LOOPBACK));
  EXPECT_EQ(LocalPort(s), port_);
  EXPECT_EQ(PeerAddress(listener), 0u);  // not connected
  EXPECT_EQ(LocalPort(INVALID_SOCKET), 0);
}

// What a server does: accept, perhaps select the connection anew, and
// receive, all in the handlers of the posted events, so that each event is
// disarmed and armed again within one round of the loop.
TEST_F(SocketTest, HandlersThatAcceptAndReceiveInTheirRoundAreReportedAgain) {
  struct Case {
    const char* what;
    long reselect;  // 0 keeps the inherited selection
    // Events of the connection after each step: connected with data, more
    // data, the peer's close (a read event follows the Recv that returns 0).
    std::vector<long> after[3];
  };
  const Case cases[] = {
      {"inherited", 0, {{FD_READ}, {FD_READ, FD_READ}, {FD_READ, FD_READ, FD_READ, FD_READ}}},
      {"selected anew",
       FD_READ | FD_WRITE | FD_CLOSE,
       {{FD_READ, FD_WRITE},
        {FD_READ, FD_WRITE, FD_READ},
        {FD_READ, FD_WRITE, FD_READ, FD_READ, FD_CLOSE, FD_READ}}},
  };
  for (const Case& c : cases) {
    recorder_.events.clear();
    SOCKET listener = OpenListener();
    SOCKET conn = INVALID_SOCKET;
    std::string received;
    bool at_end = false;
    recorder_.on_event = [&](const Event& e) {
      if (e.wparam == static_cast<WPARAM>(listener) && e.lparam == FD_ACCEPT) {
        conn = AcceptOne(listener);
        if (c.reselect != 0) {
          EXPECT_EQ(AsyncSelect(conn, hwnd_, kSocketMsg, c.reselect), 0);
        }
      } else if (e.wparam == static_cast<WPARAM>(conn) && e.lparam == FD_READ && !at_end) {
        char buffer[16];
        ssize_t n = Recv(conn, buffer, sizeof(buffer));
        if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
        at_end = n == 0;
      }
    };
    int client = Connect();
    ASSERT_EQ(send(client, "a", 1, 0), 1);
    for (int step = 0; step < 3; ++step) {
      if (step == 1) {
        ASSERT_EQ(send(client, "b", 1, 0), 1);
      }
      if (step == 2) {
        close(client);
        clients_.clear();
      }
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
      while ((conn == INVALID_SOCKET || EventsOf(conn).size() < c.after[step].size()) &&
             std::chrono::steady_clock::now() < deadline) {
        loop_.RunOnce(10);
      }
      PumpFor(kQuietMs);
      EXPECT_EQ(EventsOf(conn), c.after[step]) << c.what << ", step " << step;
    }
    EXPECT_EQ(received, "ab") << c.what;
    EXPECT_TRUE(at_end) << c.what;
    EXPECT_EQ(EventsOf(listener), std::vector<long>{FD_ACCEPT}) << c.what;
    recorder_.on_event = nullptr;
  }
}

// An event that was posted and not armed again leaves the loop idle, whatever
// is still pending on the socket: no callback runs, however long it waits.
TEST_F(SocketTest, AnEventNotArmedAgainLeavesTheLoopIdle) {
  struct Case {
    const char* what;
    long events;  // selected on the accepted connection; 0: the listener's
    bool client_sends;
    bool client_closes;
    bool shut_down;  // our sending side too: a hang-up
    std::vector<long> posted;
  };
  const Case cases[] = {
      {"listener, a connection waiting", 0, false, false, false, {FD_ACCEPT}},
      {"unread data", FD_READ, true, false, false, {FD_READ}},
      {"writable, nothing sent", FD_WRITE, false, false, false, {FD_WRITE}},
      {"peer closed", FD_READ | FD_CLOSE, false, true, false, {FD_READ, FD_CLOSE}},
      {"data, then the peer closed",
       FD_READ | FD_WRITE | FD_CLOSE,
       true,
       true,
       false,
       {FD_READ, FD_WRITE, FD_CLOSE}},
      {"both sides closed", FD_READ, false, true, true, {FD_READ}},
  };
  for (const Case& c : cases) {
    recorder_.events.clear();
    SOCKET listener = OpenListener();
    int client = Connect();
    if (c.client_sends) {
      ASSERT_EQ(send(client, "x", 1, 0), 1);
    }
    if (c.client_closes) {
      close(client);
      clients_.pop_back();
    }
    SOCKET s = listener;
    if (c.events != 0) {
      ASSERT_TRUE(PumpUntil(1)) << c.what;
      s = AcceptOne(listener);
      ASSERT_EQ(AsyncSelect(s, hwnd_, kSocketMsg, c.events), 0) << c.what;
      if (c.shut_down) {
        ASSERT_EQ(Shutdown(s, SD_SEND), 0) << c.what;
      }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (EventsOf(s).size() < c.posted.size() && std::chrono::steady_clock::now() < deadline)
      loop_.RunOnce(10);
    EXPECT_EQ(EventsOf(s), c.posted) << c.what;
    int dispatched = 0;
    for (int i = 0; i < 10; ++i) dispatched += loop_.RunOnce(0);
    dispatched += loop_.RunOnce(kQuietMs);
    EXPECT_EQ(dispatched, 0) << c.what;
    for (SOCKET open : sockets_) CloseSocket(open);
    sockets_.clear();
    for (int fd : clients_) close(fd);
    clients_.clear();
  }
}

// What a modal message box does inside a handler: a loop of its own, which
// must go on delivering posted messages and socket events.
constexpr UINT kOpenModal = 3000;
constexpr UINT kInsideModal = 3001;

TEST_F(SocketTest, NestedRunInsideAHandlerDeliversPostsAndSocketEvents) {
  SOCKET listener = OpenListener();
  bool in_modal = false, modal_done = false;
  bool post_inside = false, accept_inside = false;
  recorder_.on_event = [&](const Event& e) {
    if (e.msg == kInsideModal) post_inside = in_modal;
    if (e.msg == kSocketMsg && e.lparam == FD_ACCEPT) accept_inside = in_modal;
    if (e.msg != kOpenModal) return;
    PostMessage(hwnd_, kInsideModal, 0, 0);
    Connect();
    in_modal = true;
    bool timed_out = false;
    MessageLoop::TimerId guard = loop_.AddTimer(kPatienceMs, [&] { timed_out = true; });
    loop_.RunUntil([&] { return timed_out || (post_inside && accept_inside); });
    loop_.CancelTimer(guard);
    in_modal = false;
    modal_done = true;
  };
  ASSERT_TRUE(PostMessage(hwnd_, kOpenModal, 0, 0));
  loop_.RunOnce(0);
  EXPECT_TRUE(modal_done);
  EXPECT_TRUE(post_inside);
  EXPECT_TRUE(accept_inside);
  EXPECT_EQ(EventsOf(listener), std::vector<long>{FD_ACCEPT});
}

}  // namespace
}  // namespace platform
