// The listener, the hook's message routing, and whole requests answered by
// the plug-in's own dispatch and pages over loopback.
#include "plugin/server/server_control.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/message_box.h"
#include "plugin/render/response_writer.h"
#include "plugin/settings/command_table.h"
#include "testing/http_answer.h"
#include "testing/ipv4_address.h"
#include "testing/loopback_client.h"
#include "testing/loopback_server.h"

namespace {

using testing_support::Connect;
using testing_support::Exchange;
using testing_support::ReadToEnd;
using testing_support::Reply;

struct Box {
  HWND owner;
  std::string text;
  std::string caption;
  unsigned type;
};

// Captures message boxes while it lives.
class BoxCapture {
 public:
  BoxCapture() {
    previous_ = platform::SetMessageBoxHandler(
        [this](HWND owner, const char* text, const char* caption, unsigned type) {
          boxes.push_back({owner, text, caption, type});
          return platform::IDOK;
        });
  }
  ~BoxCapture() { platform::SetMessageBoxHandler(previous_); }
  std::vector<Box> boxes;

 private:
  platform::MessageBoxHandler previous_;
};

// While it lives, this process can open no new descriptor.
class NoMoreDescriptors {
 public:
  NoMoreDescriptors() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    int lowest_free = dup(0);
    close(lowest_free);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~NoMoreDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

// Another program listening on a port of all interfaces.
int ListenElsewhere(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(fd, 1);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return fd;
}

class ServerControlTest : public ::testing::Test {
 protected:
  server_test::Server server_;
};

constexpr unsigned kErrorBox = platform::MB_OK | platform::MB_ICONERROR;

// Exactly one box was shown: an error box with this text and caption.
void ExpectOneErrorBox(const BoxCapture& capture, const std::string& text,
                       const std::string& caption) {
  ASSERT_EQ(capture.boxes.size(), 1u);
  EXPECT_EQ(capture.boxes[0].text, text);
  EXPECT_EQ(capture.boxes[0].caption, caption);
  EXPECT_EQ(capture.boxes[0].type, kErrorBox);
}

// The caption of a box that reports a system error code.
std::string ErrorCodeCaption(int error) { return "Error Code: " + std::to_string(error); }

TEST_F(ServerControlTest, PortTakenByAnotherProgram) {
  int taken = 0;
  int other = ListenElsewhere(&taken);
  server_.state.server.SetPort(taken);
  BoxCapture capture;
  EXPECT_FALSE(server_.control->OpenListener());
  EXPECT_EQ(server_.listener(), INVALID_SOCKET);
  ASSERT_NO_FATAL_FAILURE(ExpectOneErrorBox(capture, "Socket Binding Error!", "ERROR"));
  EXPECT_EQ(capture.boxes[0].owner, server_.player.hwnd());

  // At start: no hook, the player's procedure untouched, and quit leaves a
  // procedure installed after that alone.
  EXPECT_FALSE(server_.control->Start());
  EXPECT_EQ(platform::GetWindowProc(server_.player.hwnd()), &server_test::StandInPlayer::Proc);
  WNDPROC later = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; };
  platform::SetWindowProc(server_.player.hwnd(), later);
  server_.control->RestoreWindowProc();
  EXPECT_EQ(platform::GetWindowProc(server_.player.hwnd()), later);
  platform::SetWindowProc(server_.player.hwnd(), &server_test::StandInPlayer::Proc);
  close(other);
}

TEST_F(ServerControlTest, SocketCreationAndSelectionFailures) {
  {
    BoxCapture capture;
    bool opened = true;
    {
      NoMoreDescriptors limit;
      opened = server_.control->OpenListener();
    }
    EXPECT_FALSE(opened);
    ExpectOneErrorBox(capture, "Socket Creation Error!", "ERROR");
  }
  {
    // Events cannot be selected for a window that is gone.
    HWND gone = platform::CreateWindow(&server_test::StandInPlayer::Proc);
    platform::DestroyWindow(gone);
    HWND player = server_.state.hwndWinamp;
    server_.state.hwndWinamp = gone;
    BoxCapture capture;
    EXPECT_FALSE(server_.control->OpenListener());
    server_.state.hwndWinamp = player;
    EXPECT_EQ(server_.listener(), INVALID_SOCKET);
    ExpectOneErrorBox(capture, "Socket Message Selecting Error!", ErrorCodeCaption(EINVAL));
  }
}

TEST_F(ServerControlTest, PortAboveTheRangeListensOnItsLow16Bits) {
  int port = testing_support::FreePort();
  ASSERT_NE(port, 0);
  server_.state.server.SetPort(port + 65536);
  EXPECT_EQ(server_.state.server.nPortNum, port + 65536);
  ASSERT_TRUE(server_.control->OpenListener());
  EXPECT_EQ(platform::LocalPort(server_.listener()), port);
}

TEST_F(ServerControlTest, ReopeningMovesToTheCurrentPort) {
  ASSERT_NE(server_.Start(), 0);
  int first = platform::LocalPort(server_.listener());
  int second = testing_support::FreePort();
  ASSERT_NE(second, 0);
  server_.state.server.SetPort(second);
  EXPECT_EQ(platform::LocalPort(server_.listener()), first) << "SetPort moved it";
  ASSERT_TRUE(server_.control->OpenListener());
  EXPECT_EQ(platform::LocalPort(server_.listener()), second);
  server_.control->CloseListener();
  EXPECT_EQ(server_.listener(), INVALID_SOCKET);
}

TEST_F(ServerControlTest, HookRoutesMessages) {
  server_.state.access.bIsPluginEnabled = false;
  HWND player = server_.player.hwnd();
  ASSERT_TRUE(server_.control->Start());
  EXPECT_EQ(server_.listener(), INVALID_SOCKET);
  EXPECT_EQ(platform::GetWindowProc(player), &HookWindowProc);
  ASSERT_TRUE(server_.control->Start());  // a second start does not hook the hook

  std::vector<server_test::PlayerCall>& calls = server_.player.calls;
  calls.clear();
  // Socket events stop at the hook.
  EXPECT_EQ(platform::SendMessage(player, WM_SOCKET_EVENT, 12345, platform::FD_READ), 0);
  EXPECT_EQ(platform::SendMessage(player, WM_SOCKET_EVENT, 12345, platform::FD_ACCEPT), 0);
  EXPECT_TRUE(calls.empty());

  // Everything else reaches the player unchanged, its result returned; the
  // advance too, when the track advance does not take it.
  EXPECT_EQ(platform::SendMessage(player, WM_USER, 3, IPC_SETVOLUME), 0);
  EXPECT_EQ(platform::SendMessage(player, WM_USER, static_cast<WPARAM>(-666), IPC_SETVOLUME), 128);
  platform::SendMessage(player, WM_WA_MPEG_EOF, 0, 0);
  platform::SendMessage(player, WM_COMMAND, (1u << 16) | WINAMP_BUTTON5, 9);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].hwnd, player);
  EXPECT_EQ(calls[0].msg, WM_USER);
  EXPECT_EQ(calls[0].wparam, 3u);
  EXPECT_EQ(calls[0].lparam, IPC_SETVOLUME);
  EXPECT_EQ(calls[2].msg, WM_WA_MPEG_EOF);
  EXPECT_EQ(calls[3].msg, WM_COMMAND);
  EXPECT_EQ(calls[3].wparam, (1u << 16) | WINAMP_BUTTON5);
  EXPECT_EQ(calls[3].lparam, 9);

  server_.control->RestoreWindowProc();
  EXPECT_EQ(platform::GetWindowProc(player), &server_test::StandInPlayer::Proc);
  server_.control->RestoreWindowProc();
  EXPECT_EQ(platform::GetWindowProc(player), &server_test::StandInPlayer::Proc);
  calls.clear();
  platform::SendMessage(player, WM_SOCKET_EVENT, 1, platform::FD_READ);
  EXPECT_EQ(calls.size(), 1u);
}

// Out of descriptors: one box, accepting rests instead of failing again and
// again, and the waiting client is served once descriptors are back.
TEST_F(ServerControlTest, AcceptFailureIsReportedOnceAndRecovered) {
  int port = server_.Start();
  ASSERT_NE(port, 0);
  int client = testing_support::Connect(port);  // completes in the kernel's queue
  ASSERT_GE(client, 0);
  BoxCapture capture;
  {
    NoMoreDescriptors limit;
    server_.RunFor(300);
  }
  ASSERT_NO_FATAL_FAILURE(
      ExpectOneErrorBox(capture, "Accepting Connection Error!", ErrorCodeCaption(EMFILE)));
  EXPECT_EQ(server_.connections().size(), 0u);

  server_.Run(port, [client](int) {
    EXPECT_TRUE(testing_support::SendAll(client, "GET /?action=nosuch HTTP/1.1\r\n\r\n"));
    Reply reply = testing_support::ReadToEnd(client);
    EXPECT_NE(reply.bytes.find("Request Command Is Invalid"), std::string::npos);
  });
  close(client);
  EXPECT_EQ(capture.boxes.size(), 1u);
}

// --- Whole requests through dispatch and pages ---

TEST_F(ServerControlTest, FaviconGetsACompleteInvalidCommandPage) {
  int port = server_.Start();
  ASSERT_NE(port, 0);
  Reply reply;
  server_.Run(port, [&](int p) {
    reply = Exchange(p, "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  });
  EXPECT_TRUE(reply.closed);
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200 OK\n", 0), 0u) << reply.bytes;
  EXPECT_NE(reply.bytes.find("Content-Type: text/html; charset=utf-8\n"), std::string::npos);
  EXPECT_NE(reply.bytes.find("<p id=\"messageBody\">Request Command Is Invalid</p>"),
            std::string::npos);
  EXPECT_EQ(reply.bytes.substr(reply.bytes.size() - 9), "</html>\n\n");
  // The response file holds exactly what was sent.
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(
      (server_.folder.path() + ResponseWriter::kResponseFileName).c_str(), &file));
  EXPECT_EQ(file, reply.bytes);
}

// A client that connects and ends its side without a word has sent the empty
// request, which is answered like any other that names no command.
TEST_F(ServerControlTest, EmptyHalfClosedConnectionGetsTheRefusalOfItsCase) {
  struct Case {
    bool require_login;
    const char* message;
  };
  const Case cases[] = {{false, "Request Command Is Invalid"},
                        {true, "Log In Is Required Prior to Requests"}};
  int port = server_.Start();
  ASSERT_NE(port, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    server_.state.access.bRequireLogin = c.require_login;
    Reply reply;
    server_.Run(port, [&](int p) {
      int fd = Connect(p);
      ASSERT_GE(fd, 0);
      shutdown(fd, SHUT_WR);
      reply = ReadToEnd(fd);
      close(fd);
    });
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200 OK\n", 0), 0u) << reply.bytes;
    EXPECT_NE(reply.bytes.find(std::string("<p id=\"messageBody\">") + c.message + "</p>"),
              std::string::npos)
        << reply.bytes;
    EXPECT_EQ(testing_support::DeclaredLength(reply.bytes),
              static_cast<long long>(testing_support::AnswerBody(reply.bytes).size()));
  }
  EXPECT_TRUE(server_.RunUntilNoConnections());
}

TEST_F(ServerControlTest, UnknownCommandAsXmlIsWellFormed) {
  int port = server_.Start();
  ASSERT_NE(port, 0);
  Reply reply;
  server_.Run(
      port, [&](int p) { reply = Exchange(p, "GET /?action=nosuch&output=xml HTTP/1.1\r\n\r\n"); });
  EXPECT_NE(reply.bytes.find("Content-Type: text/xml\n"), std::string::npos);
  std::string body = testing_support::AnswerBody(reply.bytes);
  EXPECT_NE(body.find("<info>Request Command Is Invalid</info>"), std::string::npos) << body;
  std::string complaints;
  EXPECT_TRUE(testing_support::XmlWellFormed(server_.folder.path(), body, &complaints))
      << complaints << body;
}

// Makes the server's stylesheet a file of 2 MB, which every HTML page copies;
// its text, or empty when it could not be written.
std::string UseBigStylesheet(server_test::Server& server) {
  std::string css;
  while (css.size() < 2 * 1024 * 1024) css += "p.x" + std::to_string(css.size()) + " { }\n";
  const std::string path = server.folder.path() + "big.css";
  if (!platform::WriteWholeFile(path.c_str(), css)) return "";
  server.state.SetStylesheet(path);
  return css;
}

// A 5,000-byte request gets its whole page, here made large by a big
// stylesheet copied into it, though the server read only 2,511 bytes.
TEST_F(ServerControlTest, LongRequestGetsItsWholePage) {
  const std::string css = UseBigStylesheet(server_);
  ASSERT_FALSE(css.empty());
  int port = server_.Start();
  ASSERT_NE(port, 0);
  std::string request = "GET /?action=nosuch HTTP/1.1\r\nX-Pad: ";
  request += std::string(5000 - request.size() - 4, 'x') + "\r\n\r\n";
  Reply reply;
  server_.Run(port, [&](int p) { reply = Exchange(p, request); });
  EXPECT_TRUE(reply.closed);
  EXPECT_GT(reply.bytes.size(), css.size());
  EXPECT_EQ(reply.bytes.substr(reply.bytes.size() - 9), "</html>\n\n");
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(
      (server_.folder.path() + ResponseWriter::kResponseFileName).c_str(), &file));
  EXPECT_TRUE(file == reply.bytes);
}

// The answer without its Date line, which may differ between two requests.
std::string Undated(std::string answer) {
  const std::size_t at = answer.find("\nDate: ");
  if (at != std::string::npos) answer.erase(at, answer.find('\n', at + 1) - at);
  return answer;
}

// Answers go out from memory, not from the response file: a slow reader of
// a large answer gets its own bytes whole even though the next answer has
// rewritten the file meanwhile.
TEST_F(ServerControlTest, SlowReaderOfALargeAnswerGetsItsOwnBytes) {
  const std::string css = UseBigStylesheet(server_);
  ASSERT_FALSE(css.empty());
  int port = server_.Start();
  ASSERT_NE(port, 0);
  const std::string message = "GET /?action=nosuch HTTP/1.1\r\n\r\n";
  // Another page, whose stylesheet copy stands at other offsets.
  const std::string other = "GET /?action=stop HTTP/1.1\r\n\r\n";
  Reply slow, between, again;
  server_.Run(port, [&](int p) {
    int fd = Connect(p, {.receive_buffer = 4096});
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(testing_support::SendAll(fd, message));
    std::string start(16 * 1024, '\0');
    std::size_t have = 0;
    while (have < start.size()) {
      ssize_t n = recv(fd, start.data() + have, start.size() - have, 0);
      ASSERT_GT(n, 0);
      have += static_cast<std::size_t>(n);
    }
    between = Exchange(p, other);
    slow = ReadToEnd(fd);
    slow.bytes.insert(0, start);
    close(fd);
    again = Exchange(p, message);
  });
  ASSERT_GT(between.bytes.size(), css.size());
  EXPECT_NE(between.bytes.find("<title>Quelvar: Current Song in Winamp</title>"),
            std::string::npos);
  EXPECT_TRUE(slow.closed);
  EXPECT_EQ(testing_support::DeclaredLength(slow.bytes),
            static_cast<long long>(testing_support::AnswerBody(slow.bytes).size()));
  EXPECT_TRUE(Undated(slow.bytes) == Undated(again.bytes)) << "the slow reader's answer changed";
}

TEST_F(ServerControlTest, LoginRequiredRefusesEveryNameButConnect) {
  server_.state.access.bRequireLogin = true;
  int port = server_.Start();
  ASSERT_NE(port, 0);
  std::vector<std::string> targets = {"/favicon.ico", "/?action=nosuch", "/?action=PLAY"};
  for (int id = 0; id < CommandTable::kCommandCount; ++id) {
    targets.push_back(std::string("/?action=") + CommandName(id));
  }
  std::vector<Reply> replies(targets.size());
  server_.Run(port, [&](int p) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
      replies[i] = Exchange(p, "GET " + targets[i] + " HTTP/1.1\r\n\r\n");
    }
  });
  const std::string refused = "<p id=\"messageBody\">Log In Is Required Prior to Requests</p>";
  for (std::size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(targets[i]);
    EXPECT_TRUE(replies[i].closed);
    bool is_connect = targets[i] == "/?action=connect";
    EXPECT_EQ(replies[i].bytes.find(refused) != std::string::npos, !is_connect) << replies[i].bytes;
    EXPECT_FALSE(replies[i].bytes.empty());
  }
}

// A guesser's attempts past its free ones wait in the connection table: the
// thread answers everyone else meanwhile, the right password from another
// address at once, and the guesser's own right password (after its wait)
// logs it in and resets its count.
TEST_F(ServerControlTest, AGuesserWaitsInTheTableWhileOthersAreServedAtOnce) {
  server_.state.access.bRequireLogin = true;
  server_.state.access.SetUserName("admin");
  server_.state.access.SetPassword("right-one");
  LoginLimits limits;
  limits.free_failures = 2;
  limits.first_delay_ms = 1500;
  limits.max_delay_ms = 1500;
  server_.control->server().loginGuard.SetLimits(limits);
  int port = server_.Start();
  ASSERT_NE(port, 0);
  const std::string wrong = "GET /?action=connect&username=admin&password=guess HTTP/1.1\r\n\r\n";
  const std::string right =
      "GET /?action=connect&username=admin&password=right-one HTTP/1.1\r\n\r\n";
  const testing_support::ClientOptions guesser{.source = "127.0.0.3"};
  const testing_support::ClientOptions user{.source = "127.0.0.2"};
  std::vector<Reply> free_guesses;
  Reply held;
  Reply user_login;
  Reply user_play;
  Reply guesser_login;
  std::int64_t held_ms = 0;
  std::int64_t user_ms = 0;
  std::int64_t guesser_login_ms = 0;
  const auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  testing::internal::CaptureStderr();
  server_.Run(port, [&](int p) {
    for (int i = 0; i < limits.free_failures; ++i)
      free_guesses.push_back(Exchange(p, wrong, guesser));
    const auto held_start = std::chrono::steady_clock::now();
    const int held_fd = Connect(p, guesser);
    ASSERT_GE(held_fd, 0);
    ASSERT_TRUE(testing_support::SendAll(held_fd, wrong));
    server_test::Pause(100);  // the guess is held by now
    const auto user_start = std::chrono::steady_clock::now();
    user_login = Exchange(p, right, user);
    user_play = Exchange(p, "GET /?action=play HTTP/1.1\r\n\r\n", user);
    user_ms = since(user_start);
    held = ReadToEnd(held_fd);
    close(held_fd);
    held_ms = since(held_start);
    const auto login_start = std::chrono::steady_clock::now();
    guesser_login = Exchange(p, right, guesser);
    guesser_login_ms = since(login_start);
  });
  const std::string told = testing::internal::GetCapturedStderr();

  for (const Reply& reply : free_guesses) EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 401", 0), 0u);
  EXPECT_NE(user_login.bytes.find("User Name and Password Accepted"), std::string::npos);
  EXPECT_EQ(user_play.bytes.find("Log In Is Required"), std::string::npos) << user_play.bytes;
  EXPECT_LT(user_ms, 1000) << "the user is not kept waiting by the guesser";
  EXPECT_EQ(held.bytes.rfind("HTTP/1.1 401", 0), 0u) << held.bytes;
  EXPECT_GE(held_ms, limits.first_delay_ms - 50);
  EXPECT_NE(guesser_login.bytes.find("User Name and Password Accepted"), std::string::npos);
  EXPECT_GE(guesser_login_ms, limits.first_delay_ms - 50);
  EXPECT_EQ(server_.control->server().loginGuard.Failures(testing_support::Ipv4("127.0.0.3"), 0),
            0);
  EXPECT_NE(told.find("3 failed logins in a row from 127.0.0.3: its next attempt waits 1500 ms"),
            std::string::npos)
      << told;
}

}  // namespace
