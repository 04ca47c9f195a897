#include "plugin/server/request_dispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/webapp/webapp_page.h"
#include "testing/file_contents.h"
#include "testing/ipv4_address.h"
#include "testing/loopback_server.h"
#include "testing/temp_folder.h"

namespace {

struct CaptureSink : ResponseSink {
  void Deliver(std::string bytes) override {
    answer += bytes;
    ++deliveries;
  }
  std::string answer;
  int deliveries = 0;
};

// Handlers made for the test: each answers "ran <name>" and records its run.
// The test factory has a handler for every command but "stop".
std::vector<int> g_ran;

class TestHandler final : public CommandHandler {
 public:
  TestHandler(int id, HttpRequest& request, ResponseWriter& writer)
      : CommandHandler(request, writer), id_(id) {}
  void Execute(PluginState&) override {
    g_ran.push_back(id_);
    writer_.SendMessagePage(std::string("ran ") + CommandName(id_));
  }

 private:
  int id_;
};

std::unique_ptr<CommandHandler> TestFactory(int id, HttpRequest& request, ResponseWriter& writer) {
  if (id == CMD_STOP) return nullptr;
  return std::make_unique<TestHandler>(id, request, writer);
}

using testing_support::Ipv4;

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    EXPECT_TRUE(folder_.ok());
    state_.hwndWinamp = player_.hwnd();
    state_.file.SetDirectory(folder_.path());
    state_.SetLogFile("");
    state_.SetStylesheet("");
    // The host these requests name, allowed as a local DNS name would be.
    state_.server.SetAllowedHosts("h");
    g_ran.clear();
  }

  // Dispatches raw from peer; the answer the client would get.
  std::string Dispatch(const std::string& raw, const char* peer = "192.168.0.5") {
    request_ = HttpRequest{};
    request_.szRaw = raw;
    request_.nPeerAddr = Ipv4(peer);
    sink_ = CaptureSink{};
    request_.sink = &sink_;
    ResponseWriter writer(state_, cache_, request_);
    RequestDispatcher dispatcher(&TestFactory);
    dispatcher.Prepare(request_, writer, state_);
    prepared_id_ = dispatcher.command_id();
    prepared_code_ = dispatcher.error_code();
    dispatcher.Run();
    EXPECT_EQ(sink_.deliveries, 1) << raw;
    return sink_.answer;
  }

  std::string LogText() const { return testing_support::ReadFile(state_.response.szLogFile); }

  platform::MessageLoop loop_;
  testing_support::TempFolder folder_;
  server_test::StandInPlayer player_;
  PluginState state_;
  RenderCache cache_;
  HttpRequest request_;
  CaptureSink sink_;
  int prepared_id_ = -1;
  ErrorCode prepared_code_ = ErrorCode::kNone;
};

bool HasMessage(const std::string& answer, const std::string& text) {
  return answer.find("<p id=\"messageBody\">" + text + "</p>") != std::string::npos ||
         answer.find("<info>" + text + "</info>") != std::string::npos;
}

TEST_F(DispatchTest, ActionOutputAndInfoValues) {
  Dispatch("GET /?action=playlist&INFO=Extended&output=xml&x=1 HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(request_.szAction, "playlist&INFO=Extended&output=xml&x=1");
  EXPECT_EQ(request_.szOutput, "xml");
  EXPECT_EQ(request_.szInfo, "Extended");
  EXPECT_EQ(g_ran, std::vector<int>{CMD_PLAYLIST});

  Dispatch("GET /favicon.ico HTTP/1.1\r\n\r\n");
  EXPECT_EQ(request_.szAction, "");
  EXPECT_EQ(request_.szOutput, "");
  EXPECT_EQ(request_.szInfo, "");
}

// The action text runs from the request line's marker to the first " HTTP"
// after it, wherever that is, in any case of letters.
TEST_F(DispatchTest, ActionTextBounds) {
  const struct {
    const char* raw;
    const char* action;
  } cases[] = {
      {"\r\n\nGET /?ACTION=Play http/1.1\r\n\r\n", "Play"},
      {"GET /?action=play&x= HTTP HTTP/1.1\r\n\r\n", "play&x="},
      {"GET /?action=ab\r\nX: HTTP\r\n\r\n", "ab\r\nX:"},
      {"GET /?action=ab", "ab"},
      {"GET /?action=", ""},
      // Shorter than the marker and " HTTP" together: nothing, as ever.
      {"/?action=ab", ""},
  };
  for (const auto& c : cases) {
    Dispatch(c.raw);
    EXPECT_EQ(request_.szAction, c.action) << '"' << c.raw << '"';
  }
}

struct AccessCase {
  const char* raw;
  bool require_login;
  bool listed;     // the peer is in the login list
  int disabled;    // a command id switched off, or -1
  int ran;         // the command whose handler ran, or -1
  ErrorCode code;  // else the error code answered
};

TEST_F(DispatchTest, AccessDecision) {
  const AccessCase cases[] = {
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", false, false, -1, -1, ErrorCode::kInvalidCommand},
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", true, false, -1, -1, ErrorCode::kLoginRequired},
      {"GET /?ACTION=Play HTTP/1.1\r\n\r\n", false, false, -1, CMD_PLAY, ErrorCode::kNone},
      {"GET /?action=play&output=XML HTTP/1.1\r\n\r\n", false, false, -1, CMD_PLAY,
       ErrorCode::kNone},
      // Empty lines before the request line are skipped, as web servers do.
      {"\r\nGET /?action=play HTTP/1.1\r\n\r\n", false, false, -1, CMD_PLAY, ErrorCode::kNone},
      {"\n\r\nGET /?action=play HTTP/1.1\r\n\r\n", false, false, -1, CMD_PLAY, ErrorCode::kNone},
      {"\r\n\r\n", false, false, -1, -1, ErrorCode::kInvalidCommand},
      // No " HTTP" after the action: the name runs into the next line.
      {"GET /?action=play\r\nHost: h\r\n\r\n", false, false, -1, -1, ErrorCode::kInvalidCommand},
      {"GET /?foo=1&action=play HTTP/1.1\r\n\r\n", false, false, -1, -1,
       ErrorCode::kInvalidCommand},
      // A browser's icon request names the page it came from in Referer; the
      // action is read from the request line only, so nothing runs twice.
      {"GET /favicon.ico HTTP/1.1\r\nHost: h\r\nReferer: http://h/?action=next&output=html\r\n\r\n",
       false, false, -1, -1, ErrorCode::kInvalidCommand},
      {"GET /favicon.ico HTTP/1.1\r\nHost: h\r\nReferer: http://h/?action=next HTTP\r\n\r\n", false,
       false, -1, -1, ErrorCode::kInvalidCommand},
      {"GET /?action=nosuch HTTP/1.1\r\n\r\n", false, false, -1, -1, ErrorCode::kInvalidCommand},
      {"GET /?action=nosuch HTTP/1.1\r\n\r\n", true, false, -1, -1, ErrorCode::kLoginRequired},
      {"GET /?action=connect HTTP/1.1\r\n\r\n", false, false, -1, -1, ErrorCode::kLoginNotNeeded},
      {"GET /?action=connect HTTP/1.1\r\n\r\n", true, true, -1, -1, ErrorCode::kLoginNotNeeded},
      {"GET /?action=connect HTTP/1.1\r\n\r\n", true, false, -1, CMD_CONNECT, ErrorCode::kNone},
      {"GET /?action=connect HTTP/1.1\r\n\r\n", true, false, CMD_CONNECT, -1,
       ErrorCode::kCommandDisabled},
      // The login rule comes before the enabled flag.
      {"GET /?action=play HTTP/1.1\r\n\r\n", true, false, CMD_PLAY, -1, ErrorCode::kLoginRequired},
      {"GET /?action=play HTTP/1.1\r\n\r\n", true, true, CMD_PLAY, -1, ErrorCode::kCommandDisabled},
      {"GET /?action=play HTTP/1.1\r\n\r\n", false, false, CMD_PLAY, -1,
       ErrorCode::kCommandDisabled},
      {"GET /?action=play HTTP/1.1\r\n\r\n", true, true, -1, CMD_PLAY, ErrorCode::kNone},
      // A command without a handler is answered as invalid, never as done.
      {"GET /?action=stop HTTP/1.1\r\n\r\n", false, false, -1, -1, ErrorCode::kInvalidCommand},
      {"GET /?action=stop HTTP/1.1\r\n\r\n", false, false, CMD_STOP, -1,
       ErrorCode::kCommandDisabled},
      // A page of another site runs nothing, whatever the login rule says;
      // the remote's own pages and a typed address run as before.
      {"GET /?action=play HTTP/1.1\r\nHost: h\r\nSec-Fetch-Site: cross-site\r\n\r\n", false, false,
       -1, -1, ErrorCode::kCrossSite},
      {"GET /?action=play HTTP/1.1\r\nHost: h\r\nSec-Fetch-Site: same-site\r\n\r\n", true, true, -1,
       -1, ErrorCode::kCrossSite},
      {"GET /?action=connect HTTP/1.1\r\nHost: h\r\nOrigin: http://evil\r\n\r\n", true, false, -1,
       -1, ErrorCode::kCrossSite},
      {"GET /?action=nosuch HTTP/1.1\r\nHost: h\r\nOrigin: null\r\n\r\n", false, false, -1, -1,
       ErrorCode::kCrossSite},
      {"GET /?action=play HTTP/1.1\r\nHost: h\r\nSec-Fetch-Site: same-origin\r\n\r\n", true, true,
       -1, CMD_PLAY, ErrorCode::kNone},
      {"GET /?action=play HTTP/1.1\r\nHost: h:80\r\nOrigin: http://h\r\n\r\n", false, false, -1,
       CMD_PLAY, ErrorCode::kNone},
      {"GET /?action=play HTTP/1.1\r\nHost: h\r\nSec-Fetch-Site: none\r\n\r\n", false, false, -1,
       CMD_PLAY, ErrorCode::kNone},
      // A name that may not name the player (a page that made its own name
      // lead here) runs nothing, logged in or not; an address, localhost
      // and no Host at all run as before.
      {"GET /?action=play HTTP/1.1\r\nHost: attacker.example\r\n\r\n", false, false, -1, -1,
       ErrorCode::kForeignHost},
      {"GET /?action=play HTTP/1.1\r\nHost: attacker.example:8080\r\nSec-Fetch-Site: same-origin"
       "\r\n\r\n",
       true, true, -1, -1, ErrorCode::kForeignHost},
      {"GET /?action=connect HTTP/1.1\r\nHost: attacker.example\r\n\r\n", true, false, -1, -1,
       ErrorCode::kForeignHost},
      {"GET /?action=play HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", false, false, -1, CMD_PLAY,
       ErrorCode::kNone},
      {"GET /?action=play HTTP/1.1\r\nHost: LOCALHOST\r\n\r\n", false, false, -1, CMD_PLAY,
       ErrorCode::kNone},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.raw);
    state_.access.bRequireLogin = c.require_login;
    state_.lists.loginList.Clear();
    if (c.listed) state_.lists.loginList.Add(Ipv4("192.168.0.5"));
    for (CommandEntry& entry : state_.commands) entry.enabled = entry.id != c.disabled;
    g_ran.clear();

    std::string answer = Dispatch(c.raw);
    if (c.ran >= 0) {
      EXPECT_EQ(g_ran, std::vector<int>{c.ran});
      EXPECT_TRUE(HasMessage(answer, std::string("ran ") + CommandName(c.ran))) << answer;
    } else {
      EXPECT_TRUE(g_ran.empty());
      EXPECT_TRUE(HasMessage(answer, ErrorMessage(c.code))) << answer;
    }
  }
}

// The bare root answers the web app, to every client and in every format
// setting; any other path, or the root with a query, answers as it always has.
TEST_F(DispatchTest, OnlyTheBareRootAnswersTheWebApp) {
  struct RootCase {
    const char* raw;
    bool require_login;
    ErrorCode code;  // the error answered, or kNone for the app
  };
  const RootCase cases[] = {
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", false, ErrorCode::kNone},
      {"GET / HTTP/1.0\r\n\r\n", false, ErrorCode::kNone},
      {"\r\nGET / HTTP/1.1\r\n\r\n", false, ErrorCode::kNone},
      {"GET / HTTP/1.1\r\n\r\n", true, ErrorCode::kNone},
      // The app's own page asks for it again on a reload; a link on a page
      // of another site opens it too (it runs nothing by being shown, and
      // its answer keeps it out of another site's frames), while a command
      // from there is refused.
      {"GET / HTTP/1.1\r\nHost: h:8080\r\nSec-Fetch-Site: same-origin\r\n\r\n", false,
       ErrorCode::kNone},
      {"GET / HTTP/1.1\r\nHost: h:8080\r\nSec-Fetch-Site: cross-site\r\n\r\n", true,
       ErrorCode::kNone},
      {"GET / HTTP/1.1\r\nHost: h:8080\r\nReferer: http://elsewhere/\r\n\r\n", false,
       ErrorCode::kNone},
      {"GET /?action=play HTTP/1.1\r\nHost: h:8080\r\nSec-Fetch-Site: cross-site\r\n\r\n", false,
       ErrorCode::kCrossSite},
      // Not even the app is shown for a foreign host: its page would run on
      // that name's origin, with the player behind it.
      {"GET / HTTP/1.1\r\nHost: attacker.example\r\n\r\n", false, ErrorCode::kForeignHost},
      {"GET /index.html HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
      {"GET /? HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
      {"GET /?output=xml HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
      {"GET /?output=xml HTTP/1.1\r\n\r\n", true, ErrorCode::kLoginRequired},
      {"GET //  HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
      {"HEAD / HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
      {"get / HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
      {"GET /\r\n\r\n", false, ErrorCode::kInvalidCommand},
      // A header naming the root does not make another path the root.
      {"GET /favicon.ico HTTP/1.1\r\nX: GET / HTTP/1.1\r\n\r\n", false, ErrorCode::kInvalidCommand},
  };
  const std::string page(WebAppPage());
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.raw);
    state_.access.bRequireLogin = c.require_login;
    state_.response.nResponseFormat = FORMAT_XML;
    std::string answer = Dispatch(c.raw);
    EXPECT_TRUE(g_ran.empty());
    if (c.code == ErrorCode::kNone) {
      EXPECT_EQ(prepared_code_, ErrorCode::kNone);
      EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\n", 0), 0u);
      // No framing by another site, only the page's own script and style
      // (the policy's hashes), no other type guessed for it.
      EXPECT_NE(answer.find("\nContent-Type: text/html; charset=utf-8\n"
                            "X-Frame-Options: DENY\n"
                            "Content-Security-Policy: " +
                            std::string(WebAppContentPolicy()) +
                            "\n"
                            "X-Content-Type-Options: nosniff\n"
                            "ETag: " +
                            std::string(WebAppEntityTag(false)) +
                            "\n"
                            "Cache-Control: no-cache\n"
                            "Content-Length: "),
                std::string::npos)
          << answer.substr(0, 600);
      EXPECT_NE(std::string(WebAppContentPolicy()).find("frame-ancestors 'none'"),
                std::string::npos);
      const std::size_t body = answer.find("\n\n");
      ASSERT_NE(body, std::string::npos);
      EXPECT_EQ(answer.substr(body + 2), page);
      EXPECT_NE(answer.find("\nContent-Length: " + std::to_string(page.size()) + "\n"),
                std::string::npos);
      EXPECT_EQ(testing_support::ReadFile(folder_.path() + ResponseWriter::kResponseFileName),
                answer);
    } else {
      EXPECT_TRUE(HasMessage(answer, ErrorMessage(c.code))) << answer;
    }
  }
}

TEST_F(DispatchTest, OutputValueChoosesTheFormat) {
  EXPECT_NE(Dispatch("GET /?action=play&output=XML HTTP/1.1\r\n\r\n").find("<?xml"),
            std::string::npos);
  EXPECT_NE(Dispatch("GET /?action=play&output=pdf HTTP/1.1\r\n\r\n").find("<html>"),
            std::string::npos);
  EXPECT_NE(Dispatch("GET /?action=nosuch&output=xml HTTP/1.1\r\n\r\n")
                .find("<info>Request Command Is Invalid</info>"),
            std::string::npos);
}

TEST_F(DispatchTest, RefusedRequestsAreLoggedLikeAnyOther) {
  state_.response.bLogEnabled = true;
  state_.access.bRequireLogin = true;
  state_.commands[CMD_PLAY].enabled = false;
  Dispatch("GET /?action=play HTTP/1.1\r\n\r\n");  // login required
  Dispatch("GET /favicon.ico HTTP/1.1\r\n\r\n");   // no action
  state_.access.bRequireLogin = false;
  Dispatch("GET /?action=play&output=xml HTTP/1.1\r\n\r\n");  // disabled
  Dispatch("GET /?action=nosuch HTTP/1.1\r\n\r\n");           // unmatched
  Dispatch("GET /?action=connect&username=admin&password=hush HTTP/1.1\r\n\r\n");
  Dispatch("GET / HTTP/1.1\r\n\r\n");  // the web app

  std::string log = LogText();
  const char* expected[] = {"\nUser: 192.168.0.5\nRequest: play\n\n",
                            "\nUser: 192.168.0.5\nRequest: \n\n",
                            "\nUser: 192.168.0.5\nRequest: play&output=xml\n\n",
                            "\nUser: 192.168.0.5\nRequest: nosuch\n\n",
                            "\nUser: 192.168.0.5\nRequest: connect&username=admin&password=\n\n",
                            "\nUser: 192.168.0.5\nRequest: \n\n"};
  std::size_t at = 0;
  for (const char* record : expected) {
    std::size_t found = log.find(record, at);
    ASSERT_NE(found, std::string::npos) << record << "\nin:\n" << log;
    at = found + 1;
  }
  EXPECT_EQ(log.find("hush"), std::string::npos);
  EXPECT_EQ(log.rfind("Date: ", 0), 0u);
}

// Refused for its Host: logged like any request, told on standard error,
// answered as a message page with the state block in either format.
TEST_F(DispatchTest, ForeignHostRefusalIsLoggedAndAnsweredInEitherFormat) {
  state_.response.bLogEnabled = true;
  testing::internal::CaptureStderr();
  const std::string xml =
      Dispatch("GET /?action=play&output=xml HTTP/1.1\r\nHost: attacker.example:8080\r\n\r\n");
  const std::string html =
      Dispatch("GET /?action=playlist&output=html HTTP/1.1\r\nHost: Rebound.Example\r\n\r\n");
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_ran.empty());
  EXPECT_NE(xml.find("<info>Requests for This Host Name Are Refused</info>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("\t<diagnostics>\n"), std::string::npos);
  EXPECT_TRUE(HasMessage(html, "Requests for This Host Name Are Refused")) << html;
  EXPECT_NE(html.find("<table id=\"diagnostics_table\">"), std::string::npos);
  EXPECT_NE(LogText().find("\nRequest: play&output=xml\n\n"), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("\nRequest: playlist&output=html\n\n"), std::string::npos);
  EXPECT_NE(told.find("from 192.168.0.5 for the host \"attacker.example:8080\""), std::string::npos)
      << told;
  EXPECT_NE(told.find("\"Rebound.Example\""), std::string::npos) << told;

  // The user's allowed names are read as they stand.
  state_.server.SetAllowedHosts("h, rebound.example");
  Dispatch("GET /?action=playlist HTTP/1.1\r\nHost: Rebound.Example\r\n\r\n");
  EXPECT_EQ(g_ran, std::vector<int>{CMD_PLAYLIST});
}

// Refused as cross-site: logged like any request, answered in the format the
// request asks for, judged on the whole header block the connection read.
TEST_F(DispatchTest, CrossSiteRefusalIsLoggedAndAnsweredInTheRequestedFormat) {
  state_.response.bLogEnabled = true;
  const std::string xml = Dispatch(
      "GET /?action=play&output=xml HTTP/1.1\r\nHost: h\r\nSec-Fetch-Site: cross-site\r\n\r\n");
  EXPECT_NE(xml.find("<?xml"), std::string::npos);
  EXPECT_NE(xml.find("<info>Cross-Site Requests Are Refused</info>"), std::string::npos) << xml;
  EXPECT_NE(LogText().find("\nRequest: play&output=xml\n\n"), std::string::npos) << LogText();

  // The request text stops at its limit; the lines after it still count,
  // and a block too long to read whole counts as foreign.
  const std::string padded = "GET /?action=play&pad=" + std::string(3000, 'p') +
                             " HTTP/1.1\r\nHost: h\r\nSec-Fetch-Site: cross-site\r\n\r\n";
  request_ = HttpRequest{};
  request_.szRaw = padded.substr(0, HttpRequest::kMaxRequestBytes);
  request_.headers = padded;
  ResponseWriter writer(state_, cache_, request_);
  RequestDispatcher dispatcher(&TestFactory);
  dispatcher.Prepare(request_, writer, state_);
  EXPECT_EQ(dispatcher.error_code(), ErrorCode::kCrossSite);

  request_.headers = std::string_view();
  request_.headersCut = true;
  RequestDispatcher cut(&TestFactory);
  cut.Prepare(request_, writer, state_);
  EXPECT_EQ(cut.error_code(), ErrorCode::kCrossSite);
  EXPECT_TRUE(g_ran.empty());
}

TEST_F(DispatchTest, LoggingOffNeverTouchesTheLogFile) {
  state_.response.bLogEnabled = false;
  Dispatch("GET /?action=play HTTP/1.1\r\n\r\n");
  Dispatch("GET /?action=nosuch HTTP/1.1\r\n\r\n");
  EXPECT_FALSE(platform::FileOrFolderExists(state_.response.szLogFile));
}

TEST_F(DispatchTest, UnwritableLogCostsOnlyTheRecord) {
  state_.response.bLogEnabled = true;
  state_.SetLogFile(folder_.path() + "missing/folder/log.txt");
  std::string answer = Dispatch("GET /?action=play HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(HasMessage(answer, "ran play"));
}

// A log path set over the web is held to its rule at every request; one set
// in the dialog may lead anywhere, a link included.
TEST_F(DispatchTest, AWebLogPathIsCheckedAtEveryRequest) {
  testing_support::TempFolder outside{"quelvar-dispatch-outside"};
  const std::string elsewhere = outside.path() + "elsewhere.log";
  const std::string log = folder_.path() + "web.log";
  ASSERT_TRUE(platform::WriteWholeFile(elsewhere.c_str(), ""));
  std::filesystem::create_symlink(elsewhere, log);
  state_.response.bLogEnabled = true;

  state_.SetLogFileFromWeb(log);
  Dispatch("GET /?action=play HTTP/1.1\r\n\r\n");
  EXPECT_EQ(testing_support::ReadFile(elsewhere), "");

  state_.SetLogFile(log);
  Dispatch("GET /?action=play HTTP/1.1\r\n\r\n");
  EXPECT_NE(testing_support::ReadFile(elsewhere).find("\nRequest: play\n\n"), std::string::npos);
}

}  // namespace
