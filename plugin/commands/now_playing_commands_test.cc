/*
 * Drives seek, status and move through the command fixture and checks both the answer and its
 * effect on the player and the song queue. A test sets up player and state, sends a query with
 * Run, then looks at the parsed Page, at the raw text in last_answer and at the actions the player
 * recorded. One fixture object serves a whole test, so the table loops put playlist, position and
 * recorded actions back before each row; without that a row would see what the row before it left.
 */
#include "plugin/commands/now_playing_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/command_fixture.h"

namespace {

using command_test::CommandTest;
using command_test::Page;
using ::testing::ElementsAreArray;

class NowPlayingCommandTest : public CommandTest {
 protected:
  // Copies the queue front first, so that the order of the entries is compared and not just which
  // positions are queued.
  std::vector<int> Queue() const {
    return std::vector<int>(state.lists.songQueue.begin(), state.lists.songQueue.end());
  }
  // Reads from last_answer, so the value belongs to the latest Run; send the request that carries
  // the element right before calling this.
  std::string Element(const std::string& name) const {
    return command_test::Between(last_answer, "<" + name + ">", "</" + name + ">");
  }
};

// The song is 200 seconds long, which makes 199.999 the last accepted row (199999 ms) and 200 the
// first one refused. Time 0 is accepted, and player status 3, a paused song, seeks just as status
// 1 does. An empty, absent or unreadable time gets one common message.
TEST_F(NowPlayingCommandTest, SeekMovesAPlayingSongAndRefusesWithoutChangingAnything) {
  const struct {
    const char* query;
    int status;  // the player's, before
    bool seekable;
    const char* kind;
    const char* message;
    std::vector<std::string> actions;
  } cases[] = {
      {"seek&time=12.5", 1, true, "current", "", {"seek 12500"}},
      {"seek&time=0", 3, true, "current", "", {"seek 0"}},
      {"seek&time=199.999", 1, true, "current", "", {"seek 199999"}},
      {"seek&time=200", 1, true, "message", "Seek Time Is Outside of the Song", {}},
      {"seek&time=-1", 1, true, "message", "Seek Time Is Outside of the Song", {}},
      {"seek&time=12", 0, true, "message", "No Song Is Playing", {}},
      {"seek&time=12", 1, false, "message", "The Playing Stream Cannot Seek", {}},
      {"seek&time=abc", 1, true, "message", "Time Parameter Missing or Invalid", {}},
      {"seek&time=", 1, true, "message", "Time Parameter Missing or Invalid", {}},
      {"seek", 1, true, "message", "Time Parameter Missing or Invalid", {}},
      {"seek&pos=12", 1, true, "message", "Time Parameter Missing or Invalid", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    SetPlaylist(3);
    // The length belongs to entry 1, the one made current on the next line; the range check of the
    // seek is made against it.
    player.playlist[1].length_seconds = 200;
    player.position = 1;
    player.status = c.status;
    player.seekable = c.seekable;
    player.elapsed_ms = 5000;
    player.actions.clear();
    const Page page = Run(c.query);
    EXPECT_EQ(page.kind, c.kind);
    EXPECT_EQ(page.message, c.message);
    EXPECT_THAT(player.actions, ElementsAreArray(c.actions));
    // An empty action list marks a refused row, where the elapsed time must still be the 5000 ms
    // set above.
    if (c.actions.empty()) {
      EXPECT_EQ(player.elapsed_ms, 5000);
    }
  }
  // The answer's state block shows where the song now is.
  player.status = 1;
  // Playlist and position are still those of the last row, so second 65 lies inside the 200-second
  // song and is shown as 1:05.
  player.seekable = true;
  Run("seek&time=65&output=xml");
  EXPECT_EQ(Element("time_elapsed"), "1:05");
}

// Gives the fields distinct values where it can, so that a mixed-up element shows. Units differ
// between player and answer: the length of 61 seconds comes out as 61000 ms, and the player volume
// 250 as 100 on the web scale, being 250 / 2.5.
TEST_F(NowPlayingCommandTest, StatusAnswersTheNowPlayingState) {
  SetPlaylist(4);
  player.playlist[2].length_seconds = 61;
  player.position = 2;
  player.status = 3;
  player.elapsed_ms = 1500;
  player.volume = 250;
  player.repeat = 1;
  player.generation = 9;
  state.lists.songQueue.Enqueue(3);
  Page page = Run("status&output=xml");
  EXPECT_EQ(page.kind, "xml");
  const std::pair<const char*, const char*> elements[] = {
      {"state", "pause"}, {"position", "2"},      {"elapsed_ms", "1500"}, {"length_ms", "61000"},
      {"volume", "100"},  {"muted", "0"},         {"shuffle", "0"},       {"repeat", "1"},
      {"pl_length", "4"}, {"pl_generation", "9"}, {"queue_length", "1"},  {"block_length", "0"},
  };
  for (const auto& [name, value] : elements) EXPECT_EQ(Element(name), value) << name;
  EXPECT_EQ(last_answer.find("<art>"), std::string::npos) << "no art to point to";
  EXPECT_THAT(player.actions, ElementsAreArray(std::vector<std::string>{})) << "only questions";

  // A web mute shows as muted, at volume 0; its unmute ends it.
  Run("volume&type=mute");
  // The volume command answers with a page of its own, so status has to be asked again before
  // Element can read the mute.
  Run("status&output=xml");
  EXPECT_EQ(Element("muted"), "1");
  EXPECT_EQ(Element("volume"), "0");
  Run("volume&type=unmute");
  Run("status&output=xml");
  EXPECT_EQ(Element("muted"), "0");
  EXPECT_EQ(Element("volume"), "100");

  EXPECT_EQ(Run("status").kind, "status") << "HTML by default";
  EXPECT_NE(last_answer.find("<p id=\"state\">pause</p>"), std::string::npos);
}

// Playlist rows shift both the queue and the current position. Moving 1 to 4 pulls entries 2, 3
// and 4 down by one, so the queue 1, 4, 2 becomes 4, 3, 1 and the current entry 1 becomes 4. Queue
// rows only reorder the queue: place 2 moved to 0 gives 2, 1, 4, with no player action.
TEST_F(NowPlayingCommandTest, MoveReordersThePlaylistAndTheQueueFollowsItsSongs) {
  const struct {
    const char* query;
    const char* message;
    std::vector<std::string> actions;
    std::vector<int> queue;  // was 1, 4, 2
    int position;            // was 1
  } cases[] = {
      {"move&from=1&to=4", "Song id 1 moved to 4 in playlist", {"move 1 4"}, {4, 3, 1}, 4},
      {"move&from=4&to=0&list=playlist",
       "Song id 4 moved to 0 in playlist",
       {"move 4 0"},
       {2, 0, 3},
       2},
      {"move&to=2&from=2", "Song id 2 moved to 2 in playlist", {"move 2 2"}, {1, 4, 2}, 1},
      {"move&from=5&to=0", "Song Position Outside of Playlist Range", {}, {1, 4, 2}, 1},
      {"move&from=0&to=5", "Song Position Outside of Playlist Range", {}, {1, 4, 2}, 1},
      {"move&from=-1&to=0", "Song Position Outside of Playlist Range", {}, {1, 4, 2}, 1},
      {"move&from=0", "From and/or To Parameters Missing or Invalid", {}, {1, 4, 2}, 1},
      {"move&to=0", "From and/or To Parameters Missing or Invalid", {}, {1, 4, 2}, 1},
      {"move&from=&to=1", "From and/or To Parameters Missing or Invalid", {}, {1, 4, 2}, 1},
      {"move&from=0&to=1&list=songs", "Invalid List Parameter", {}, {1, 4, 2}, 1},
      {"move&from=2&to=0&list=QUEUE", "Song Queue entry 2 moved to 0", {}, {2, 1, 4}, 1},
      {"move&from=0&to=2&list=queue", "Song Queue entry 0 moved to 2", {}, {4, 2, 1}, 1},
      {"move&from=3&to=0&list=queue",
       "Queue Position Outside of Song Queue Range",
       {},
       {1, 4, 2},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    SetPlaylist(5);
    player.position = 1;
    player.actions.clear();
    // Enqueue adds to what is there, so the queue is emptied first to start each row from 1, 4, 2.
    state.lists.songQueue.Clear();
    for (int p : {1, 4, 2}) state.lists.songQueue.Enqueue(p);
    const Page page = Run(c.query);
    EXPECT_EQ(page.kind, "message");
    EXPECT_EQ(page.message, c.message);
    EXPECT_THAT(player.actions, ElementsAreArray(c.actions));
    EXPECT_THAT(Queue(), ElementsAreArray(c.queue));
    EXPECT_EQ(player.position, c.position) << "the current song stays current";
  }
  // The queued songs are still the songs that were queued.
  SetPlaylist(5);
  state.lists.songQueue.Clear();
  state.lists.songQueue.Enqueue(3);
  Run("move&from=3&to=0");
  // Looks the song up through the queue: queued position 3 must have become 0, where song3 now
  // stands.
  EXPECT_EQ(player.playlist[static_cast<std::size_t>(Queue().front())].file, "/music/song3.mp3");
}

}  // namespace
