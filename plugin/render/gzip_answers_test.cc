// The compressed forms of the answers: who gets them, what they say, and
// that the response file and the plain answer stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "plugin/render/entity_tag.h"
#include "plugin/render/gzip_body.h"
#include "plugin/render/response_writer.h"
#include "plugin/webapp/webapp_page.h"
#include "testing/file_contents.h"
#include "testing/gunzip.h"
#include "testing/http_answer.h"
#include "testing/page_fixture.h"

namespace {

using testing_support::AnswerBody;
using testing_support::AnswerHeaders;
using testing_support::Gunzip;

constexpr const char* kGzipLines = "Content-Encoding: gzip\nVary: Accept-Encoding\n";

class GzipAnswersTest : public PageTest {
 protected:
  // A playlist page of n entries, far past the threshold for a few dozen.
  void FillPlaylist(int n) {
    for (int i = 0; i < n; ++i) {
      player().playlist.push_back(FakePlayer::Named("/music/" + std::to_string(i) + " Track.mp3"));
    }
  }
  // The answer to send, for a client that takes gzip or not.
  std::string AnswerFor(bool gzip, const std::function<void(ResponseWriter&)>& send) {
    request().acceptsGzip = gzip;
    return Answer("xml", "", send);
  }
  // The answer without the two lines a compressed one adds, its body
  // uncompressed and its length the plain one.
  static std::string Uncompressed(const std::string& answer) {
    std::string head = AnswerHeaders(answer) + "\n";
    const std::size_t lines = head.find(kGzipLines);
    if (lines == std::string::npos) return "<no gzip lines>";
    head.erase(lines, std::string(kGzipLines).size());
    const std::string body = Gunzip(AnswerBody(answer));
    const std::string length = "Content-Length: ";
    const std::size_t at = head.find(length) + length.size();
    head.replace(at, head.find('\n', at) - at, std::to_string(body.size()));
    return head + "\n" + body;
  }
};

TEST_F(GzipAnswersTest, LargeBodiesAreCompressedForClientsThatTakeGzipAlone) {
  FillPlaylist(200);
  const auto playlist = [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); };
  const auto message = [](ResponseWriter& w) { w.SendMessagePage("Playlist Cleared"); };

  const std::string plain = AnswerFor(false, playlist);
  ASSERT_GE(AnswerBody(plain).size(), kGzipMinBodyBytes);
  EXPECT_EQ(plain.find("Content-Encoding"), std::string::npos);
  EXPECT_EQ(plain.find("Vary"), std::string::npos);

  const std::string gzip = AnswerFor(true, playlist);
  // The lines stand after the type, before the length; the length is the
  // compressed body's (the fixture checks it), which is much smaller.
  EXPECT_NE(gzip.find("\nContent-Type: text/xml\n" + std::string(kGzipLines) + "Content-Length: "),
            std::string::npos)
      << AnswerHeaders(gzip);
  EXPECT_LT(AnswerBody(gzip).size() * 4, AnswerBody(plain).size());
  EXPECT_EQ(Uncompressed(gzip), plain);
  // The response file keeps the plain answer, as a client that takes no
  // gzip gets it.
  EXPECT_EQ(NormaliseDate(testing_support::ReadFile(ResponseFile())), plain);

  // A small body goes as it is.
  const std::string small = AnswerFor(true, message);
  ASSERT_LT(AnswerBody(small).size(), kGzipMinBodyBytes);
  EXPECT_EQ(small, AnswerFor(false, message));
}

TEST_F(GzipAnswersTest, HtmlAnswersAndTheAuthPageAreCompressedAlike) {
  FillPlaylist(100);
  request().acceptsGzip = true;
  const std::string html = Answer("html", "", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); });
  EXPECT_NE(html.find("charset=utf-8\n" + std::string(kGzipLines)), std::string::npos);
  request().acceptsGzip = false;
  EXPECT_EQ(Uncompressed(html),
            Answer("html", "", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); }));
}

TEST_F(GzipAnswersTest, CompressionRoundTripsAnyBytes) {
  std::string bytes;
  for (unsigned i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7919u % 251));
  for (const std::string& body : {std::string(), std::string("x"), bytes}) {
    std::string out = "kept";
    ASSERT_TRUE(AppendGzip(body, out));
    EXPECT_EQ(out.substr(0, 4), "kept");
    EXPECT_EQ(Gunzip(std::string_view(out).substr(4)), body);
  }
}

// The app page's forms: plain, compressed at build time, and the head alone
// for a browser whose copy is this build's.
TEST_F(GzipAnswersTest, AppPageIsTaggedCompressedAndRevalidated) {
  const std::string page(WebAppPage());
  struct Case {
    bool gzip;
    std::string if_none_match;
    bool not_modified;
  };
  const std::string plain_tag(WebAppEntityTag(false));
  const std::string gzip_tag(WebAppEntityTag(true));
  const Case cases[] = {
      {false, "", false},
      {true, "", false},
      {false, plain_tag, true},
      {true, gzip_tag, true},
      {false, "W/" + plain_tag, true},
      {true, "\"old\", " + gzip_tag, true},
      // A tag of the other form, or an old build's, gets the page.
      {true, plain_tag, false},
      {false, gzip_tag, false},
      {false, "\"0000000000000000\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gzip) + " " + c.if_none_match);
    request().acceptsGzip = c.gzip;
    request().ifNoneMatch = c.if_none_match;
    sink() = CapturingSink();
    {
      ResponseWriter writer(state(), cache(), request());
      writer.SendAppPage();
    }
    const std::string answer = sink().bytes;
    const std::string head = AnswerHeaders(answer);
    const std::string tag = c.gzip ? gzip_tag : plain_tag;
    EXPECT_NE(head.find("\nETag: " + tag + "\nCache-Control: no-cache\n"), std::string::npos)
        << head;
    if (c.not_modified) {
      EXPECT_EQ(answer.rfind("HTTP/1.1 304 Not Modified\n", 0), 0u) << head;
      EXPECT_EQ(answer.find("Content-Length"), std::string::npos);
      EXPECT_EQ(answer.find("\nContent-Type:"), std::string::npos);
      EXPECT_EQ(AnswerBody(answer), "");
      EXPECT_EQ(testing_support::ReadFile(ResponseFile()), answer);
      continue;
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\n", 0), 0u);
    if (c.gzip) {
      EXPECT_EQ(AnswerBody(answer), WebAppPageGzip());
      EXPECT_NE(head.find(std::string("\n") + kGzipLines +
                          "Content-Length: " + std::to_string(WebAppPageGzip().size())),
                std::string::npos);
      EXPECT_EQ(Gunzip(AnswerBody(answer)), page);
    } else {
      EXPECT_EQ(AnswerBody(answer), page);
    }
    // The file holds the plain page either way.
    EXPECT_EQ(AnswerBody(testing_support::ReadFile(ResponseFile())), page);
  }
}

}  // namespace
