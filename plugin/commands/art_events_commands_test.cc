// art and events against the fake player: what each answers, its refusals,
// and what it asks of its connection (a hold, a stream).
#include <gtest/gtest.h>

#include <string>

#include "plugin/commands/art_command.h"
#include "plugin/commands/events_command.h"
#include "plugin/commands/position_parameter.h"
#include "testing/command_fixture.h"
#include "testing/file_contents.h"
#include "testing/http_answer.h"

namespace {

using command_test::CommandTest;
using command_test::Page;
using testing_support::AnswerBody;
using testing_support::AnswerHeaders;

// The data holds CR and LF, so a body that went through line-end conversion would not compare
// equal. Its size is 8 + 13 = 21 bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "picture bytes";

class ArtCommandTest : public CommandTest {
 protected:
  // Three entries, of which only position 1 has a picture: position 0 is then the entry without
  // one, and 3 the first position past the end.
  ArtCommandTest() {
    SetPlaylist(3);
    player.art["/music/song1.mp3"] = {"image/png", kPng, 0xABCDEF};
  }
};

TEST_F(ArtCommandTest, AnswersThePictureWithItsTypeAndTagAndA304ForTheSameTag) {
  const std::string answer = Send("art&pos=1");
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\n", 0), 0u) << answer;
  const std::string head = AnswerHeaders(answer);
  EXPECT_NE(head.find("\nContent-Type: image/png\n"), std::string::npos) << head;
  // The stamp 0xABCDEF appears in the tag as 16 lower-case hex digits, padded with zeros on the
  // left. One search string for both lines also fixes their order.
  EXPECT_NE(head.find("\nETag: \"art-0000000000abcdef\"\nCache-Control: no-cache\n"),
            std::string::npos);
  EXPECT_NE(head.find("\nContent-Length: " + std::to_string(kPng.size()) + "\n"),
            std::string::npos);
  EXPECT_EQ(AnswerBody(answer), kPng);
  // The response file keeps the head only.
  EXPECT_EQ(testing_support::ReadFile(folder.path() + ResponseWriter::kResponseFileName),
            head + "\n\n");
  // Counted here so that the 304 below can be shown to leave the number unchanged.
  EXPECT_EQ(player.art_copies, 1);

  const std::string again = Send("art&pos=1", "If-None-Match: \"art-0000000000abcdef\"\r\n");
  EXPECT_EQ(again.rfind("HTTP/1.1 304 Not Modified\n", 0), 0u) << again;
  EXPECT_EQ(AnswerBody(again), "");
  EXPECT_EQ(player.art_copies, 1) << "a 304 copies no picture";
  // Another picture at that place now: a new tag, the bytes again.
  player.art["/music/song1.mp3"].stamp = 7;
  // The stamp is part of the tag, so after the change to 7 the tag sent here no longer matches,
  // although path and position are the same.
  EXPECT_EQ(
      Send("art&pos=1", "If-None-Match: \"art-0000000000abcdef\"\r\n").rfind("HTTP/1.1 200", 0),
      0u);
}

// Only a missing picture gives a 404. A refused position keeps the status 200 and is told apart by
// its message text.
TEST_F(ArtCommandTest, NoPictureAndBadPositionsAreRefused) {
  struct Case {
    const char* query;
    const char* status_line;
    const char* message;
  };
  const Case cases[] = {
      {"art&pos=0", "HTTP/1.1 404 Not Found\n", kNoPictureText},
      {"art&pos=0&output=xml", "HTTP/1.1 404 Not Found\n", kNoPictureText},
      {"art&pos=3", "HTTP/1.1 200 OK\n", kOutsidePlaylistText},
      {"art&pos=-1", "HTTP/1.1 200 OK\n", kOutsidePlaylistText},
      {"art", "HTTP/1.1 200 OK\n", kPositionMissingText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Page page = Run(c.query);
    // The search starts and ends at offset 0, so it matches a prefix only; the failure text is cut
    // to 80 characters.
    EXPECT_EQ(last_answer.rfind(c.status_line, 0), 0u) << last_answer.substr(0, 80);
    EXPECT_EQ(page.message, c.message);
  }
}

// held_for_ms sets by hand how long the request has been held, so the test walks through the whole
// wait without sleeping.
TEST_F(ArtCommandTest, APictureBeingReadHoldsTheRequestForABoundedWait) {
  player.art_pending.insert("/music/song1.mp3");
  Send("art&pos=1");
  // A hold above 0 asks for the request to be served again after that many milliseconds.
  EXPECT_EQ(last_hold_ms, ArtCommand::kArtPollMs);
  held_for_ms = ArtCommand::kArtWaitMs - 1;
  Send("art&pos=1");
  EXPECT_EQ(last_hold_ms, ArtCommand::kArtPollMs);
  // Past the wait: the answer says so, and when to ask again.
  held_for_ms = ArtCommand::kArtWaitMs;
  // The limit itself is already too late: at 1999 ms the request is still held, at 2000 ms it gets
  // the 503.
  const Page page = Run("art&pos=1");
  EXPECT_EQ(last_hold_ms, 0);
  EXPECT_EQ(last_answer.rfind("HTTP/1.1 503 Service Unavailable\nRetry-After: 1\n", 0), 0u);
  EXPECT_EQ(page.message, kPictureNotReadText);
  // Read by then: the held request gets the picture.
  player.art_pending.clear();
  held_for_ms = 50;
  EXPECT_EQ(AnswerBody(Send("art&pos=1")), kPng);
}

// Sets no picture, so the first state in the test below has no art element.
class EventsCommandTest : public CommandTest {};

TEST_F(EventsCommandTest, StartsAStreamWithTheStateUntilTheCap) {
  SetPlaylist(4);
  player.position = 2;
  player.status = 1;
  player.volume = 72;  // the web's 29
  state.lists.songQueue.Enqueue(3);
  const std::string answer = Send("events");
  EXPECT_TRUE(last_streams);
  // A stream has no length known in advance, so the head must not promise one.
  EXPECT_EQ(AnswerHeaders(answer).find("Content-Length"), std::string::npos);
  EXPECT_NE(answer.find("\nContent-Type: text/event-stream\nCache-Control: no-cache\n"),
            std::string::npos)
      << answer;
  // The whole body is compared: the retry line, then one event closed by a blank line. The single
  // Enqueue above gives the queue length 1.
  EXPECT_EQ(AnswerBody(answer),
            "retry: 2000\n\nevent: status\ndata: <status><state>play</state><position>2</position>"
            "<elapsed_ms>0</elapsed_ms><length_ms>0</length_ms><volume>29</volume><muted>0</muted>"
            "<shuffle>0</shuffle><repeat>0</repeat><pl_length>4</pl_length><pl_generation>0</"
            "pl_generation>"
            "<queue_length>1</queue_length><block_length>0</block_length></status>\n\n");

  // With a picture for the current entry, the state gives its address.
  player.art["/music/song2.mp3"] = {"image/png", kPng, 1};
  // The address stands inside XML, so its "&" is written as "&amp;"; pos is the player's current
  // position, 2.
  EXPECT_NE(Send("events").find("<block_length>0</block_length>"
                                "<art>/?action=art&amp;pos=2</art></status>\n\n"),
            std::string::npos)
      << last_answer;

  // With a limit of 0 the count of open streams has reached it before any is opened, so the
  // refusal needs no other connection.
  ServerLimits limits;
  limits.max_event_streams = 0;
  server_state.connections.SetLimits(limits);
  const Page refused = Run("events");
  EXPECT_FALSE(last_streams);
  EXPECT_EQ(refused.message, kTooManyEventStreams);
}

}  // namespace
