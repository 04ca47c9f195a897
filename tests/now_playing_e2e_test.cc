// The now-playing commands seek, status and move over loopback HTTP against
// the real player: their main paths and refusals in HTML and XML, and the
// rules every command keeps (login, cross-site requests, the enabled flag,
// the request log).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/file_contents.h"
#include "testing/player_server.h"

namespace {

using command_test::Between;
using command_test::Page;
using e2e::PlayerServer;
using ::testing::ElementsAreArray;

// gtest builds a new fixture for each test, so each starts with its own PlayerServer and playlist,
// queue or clock changes made in one test do not carry over to the next.
class NowPlayingE2eTest : public ::testing::Test {
 protected:
  // One element of the status command's XML answer.
  std::string Status(const std::string& name) {
    // Sends a request of its own, so the value is current as of this call. It also means the
    // helper reads player state only while the status command is enabled and no login is demanded.
    const std::string answer = server.Get("status&output=xml");
    return Between(answer, "<" + name + ">", "</" + name + ">");
  }

  PlayerServer server;
};

TEST_F(NowPlayingE2eTest, SeekMovesThePlayingSongAndRefusesWhatItCannotDo) {
  ASSERT_TRUE(server.started);
  // Must come before play: the same kind of query is accepted once a song is on, so the refusal
  // here is due to the stopped player and not to the time given.
  EXPECT_EQ(server.GetPage("seek&time=1").message, "No Song Is Playing");
  server.GetPage("play&pos=2");
  // Starts the steps from a nonzero place. A seek to 1.25 must then read 1250; a relative seek
  // would give 1550.
  server.AdvanceClock(300);
  const struct {
    const char* query;
    // A successful HTML seek answers with the current page and a refused one with a message page.
    // With output=xml the kind is xml either way, so there the message alone tells success from
    // refusal.
    const char* kind;
    const char* message;
    const char* elapsed_ms;  // afterwards, as status tells it
  } steps[] = {
      {"seek&time=1.25", "current", "", "1250"},
      {"seek&time=0.5&output=xml", "xml", "", "500"},
      {"seek&time=2", "message", "Seek Time Is Outside of the Song", "500"},  // the song is 2 s
      {"seek&time=-0.5&output=xml", "xml", "Seek Time Is Outside of the Song", "500"},
      {"seek&time=1,5", "message", "Time Parameter Missing or Invalid", "500"},
      {"seek", "message", "Time Parameter Missing or Invalid", "500"},
  };
  // The steps share one song and build on each other: the second leaves it at 500 ms, and the four
  // refusals after it must still find 500. A time of 2 equals the song's length and is refused, so
  // the end itself lies outside the range.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.query);
    const Page page = server.GetPage(step.query);
    EXPECT_EQ(page.kind, step.kind);
    EXPECT_EQ(page.message, step.message);
    EXPECT_EQ(Status("elapsed_ms"), step.elapsed_ms);
    EXPECT_EQ(server.Status(), 1) << "the song plays on";
    EXPECT_EQ(server.Position(), 2);
  }
  server.GetPage("pause");
  EXPECT_EQ(server.GetPage("seek&time=1.5").kind, "current");
  EXPECT_EQ(Status("elapsed_ms"), "1500");
  EXPECT_EQ(Status("state"), "pause") << "a paused song stays paused";
}

TEST_F(NowPlayingE2eTest, StatusTellsTheNowPlayingStateInBothFormats) {
  ASSERT_TRUE(server.started);
  server.GetPage("play&pos=4");
  server.AdvanceClock(750);
  server.GetPage("volume&pos=40");
  server.GetPage("repeat");
  // Two queued songs and one blocked song, so that a mix-up of the two lengths would show in the
  // answer.
  server.GetPage("queue&pos=7");
  server.GetPage("queue&pos=1");
  server.GetPage("block&pos=3");
  const std::string xml = server.Get("status&output=xml");
  // The expected text is one unbroken run from the opening now_playing tag to the opening
  // diagnostics tag, so an element added, dropped or reordered in between fails the match. The
  // generation is copied from the answer itself, which checks its place but not its value; the
  // loops below check how it changes.
  const std::string expected =
      "\t<now_playing>\n"
      "\t\t<state>play</state>\n"
      "\t\t<position>4</position>\n"
      "\t\t<elapsed_ms>750</elapsed_ms>\n"
      "\t\t<length_ms>2000</length_ms>\n"
      "\t\t<volume>40</volume>\n"
      "\t\t<muted>0</muted>\n"
      "\t\t<shuffle>0</shuffle>\n"
      "\t\t<repeat>1</repeat>\n"
      "\t\t<pl_length>10</pl_length>\n"
      "\t\t<pl_generation>" +
      Between(xml, "<pl_generation>", "</pl_generation>") +
      "</pl_generation>\n"
      "\t\t<queue_length>2</queue_length>\n"
      "\t\t<block_length>1</block_length>\n"
      "\t</now_playing>\n"
      "\t<diagnostics>\n";
  EXPECT_NE(xml.find(expected), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<art>"), std::string::npos);

  const Page html = server.GetPage("status&output=html");
  EXPECT_EQ(html.kind, "status");
  for (const char* cell : {"<p id=\"state\">play</p>", "<p id=\"volume\">40</p>",
                           "<p id=\"queue_length\">2</p>", "<p id=\"diag_element\">play</p>"}) {
    EXPECT_NE(server.last_answer.find(cell), std::string::npos) << cell;
  }

  // The generation moves with every change of the playlist, and only then.
  std::vector<std::string> seen = {Status("pl_generation")};
  // These alter the state, the current position, the volume and the shuffle flag, but leave the
  // playlist entries as they are.
  for (const char* change : {"stop", "next", "volume&pos=10", "shuffle"}) {
    server.GetPage(change);
    EXPECT_EQ(Status("pl_generation"), seen.back()) << change;
  }
  // Each new generation is compared with all those seen before, not just the last, so a value that
  // came back would fail too. Clearing goes last because the other two need entries to work on.
  for (const char* change : {"remove&pos=9", "move&from=0&to=3", "clear_playlist"}) {
    server.GetPage(change);
    const std::string now = Status("pl_generation");
    EXPECT_THAT(seen, ::testing::Not(::testing::Contains(now))) << change;
    seen.push_back(now);
  }
  server.GetPage("load&filename=" + server.music + "song00.flac&type=song");
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains(Status("pl_generation")))) << "load";
}

TEST_F(NowPlayingE2eTest, MoveKeepsTheCurrentSongAndTheQueuedSongs) {
  ASSERT_TRUE(server.started);
  const std::string music = server.music;
  server.GetPage("play&pos=2");
  server.AdvanceClock(400);
  server.GetPage("queue&pos=5");
  server.GetPage("queue&pos=8");
  server.GetPage("queue&pos=1");

  // Taking entry 2 to 6 shifts entries 3 to 6 down by one. Song 5 therefore goes to position 4,
  // while songs 8 and 1 lie outside the shifted stretch and keep their positions.
  EXPECT_EQ(server.GetPage("move&from=2&to=6").message, "Song id 2 moved to 6 in playlist");
  EXPECT_EQ(server.Entry(6), music + "song02.flac");
  EXPECT_EQ(server.Entry(2), music + "song03.flac");
  EXPECT_EQ(server.Position(), 6) << "the current song stays current";
  EXPECT_EQ(server.Status(), 1);
  EXPECT_EQ(Status("elapsed_ms"), "400") << "and plays on";
  // Queued were songs 5, 8 and 1: their positions follow them.
  EXPECT_THAT(server.GetPage("show_queue").ids, ElementsAreArray({"4", "8", "1"}));
  EXPECT_EQ(server.Entry(4), music + "song05.flac");

  const struct {
    const char* query;
    const char* message;
    std::vector<std::string> queue;
  } steps[] = {
      {"move&from=2&to=0&list=queue", "Song Queue entry 2 moved to 0", {"1", "4", "8"}},
      {"move&from=0&to=3&list=queue",
       "Queue Position Outside of Song Queue Range",
       {"1", "4", "8"}},
      {"move&from=10&to=0", "Song Position Outside of Playlist Range", {"1", "4", "8"}},
      {"move&from=1", "From and/or To Parameters Missing or Invalid", {"1", "4", "8"}},
      {"move&from=1&to=0&list=block", "Invalid List Parameter", {"1", "4", "8"}},
  };
  // The first step reorders the queue from 4, 8, 1 to 1, 4, 8, and the refusals after it must
  // leave that order alone. Both out-of-range steps use the first index past the end: 3 in a queue
  // of three, 10 in a playlist of ten.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.query);
    EXPECT_EQ(server.GetPage(step.query).message, step.message);
    EXPECT_THAT(server.GetPage("show_queue").ids, ElementsAreArray(step.queue));
  }
  // The refused playlist moves were aimed at entry 0, or would land there if a missing target
  // counted as 0.
  EXPECT_EQ(server.Entry(0), music + "song00.flac") << "no refusal moved anything";

  const std::string xml = server.Get("move&from=9&to=0&output=xml");
  EXPECT_NE(xml.find("<info>Song id 9 moved to 0 in playlist</info>"), std::string::npos) << xml;
  EXPECT_EQ(server.Entry(0), music + "song09.flac");
  // Entries 0 to 8 each moved up by one, which takes the current song from 6 to 7.
  EXPECT_EQ(server.Position(), 7);
  // The next song is the front of the queue, found where it now stands.
  server.GetPage("next");
  // Song 1 now stands at position 2. Without the queue, next would have gone on to position 8,
  // which holds song 7.
  EXPECT_EQ(server.Entry(server.Position()), music + "song01.flac");
}

TEST_F(NowPlayingE2eTest, TheNewCommandsKeepEveryCommandsRules) {
  ASSERT_TRUE(server.started);
  // With a song playing, a seek cannot be refused for want of one. The clock is not advanced in
  // this test, so the elapsed time stays 0 unless a seek gets through.
  server.GetPage("play&pos=1");
  const std::string log = server.folder.path() + "requests.txt";
  server.state.SetLogFile(log);
  server.state.response.bLogEnabled = true;
  const char* const queries[] = {"seek&time=1", "status", "move&from=0&to=1"};

  server.state.access.bRequireLogin = true;
  for (const char* query : queries) {
    EXPECT_EQ(server.GetPage(query).message, "Log In Is Required Prior to Requests") << query;
  }
  server.state.access.bRequireLogin = false;

  for (const char* query : queries) {
    const Page page = server.GetPage(query, "Sec-Fetch-Site: cross-site\r\n");
    EXPECT_EQ(page.message, "Cross-Site Requests Are Refused") << query;
  }
  // Had the move from 0 to 1 been carried out, song 1 would be here.
  EXPECT_EQ(server.Entry(0), server.music + "song00.flac") << "a refused move moved nothing";
  EXPECT_EQ(Status("elapsed_ms"), "0") << "a refused seek sought nothing";

  // Disabled after the checks above, because Status() itself depends on the status command.
  for (const char* name : {"seek", "status", "move"}) {
    server.state.commands[static_cast<std::size_t>(server.state.commands.FindCommand(name))]
        .enabled = false;
  }
  for (const char* query : queries) {
    EXPECT_EQ(server.GetPage(query).message, "Request Command Is Disabled") << query;
  }

  // Each request of the three kinds above was logged as it came.
  const std::string records = testing_support::ReadFile(log);
  for (const char* query : queries) {
    std::size_t count = 0;
    // The closing newline keeps the helper's own status&output=xml request from counting as a
    // plain status.
    const std::string line = std::string("Request: ") + query + "\n";
    for (std::size_t at = records.find(line); at != std::string::npos;
         at = records.find(line, at + 1)) {
      ++count;
    }
    // Three rounds sent each query once: login required, cross-site and disabled. All were
    // refused, so the count shows that refused requests are logged as well.
    EXPECT_EQ(count, 3u) << query << " in\n" << records;
  }
}

}  // namespace
