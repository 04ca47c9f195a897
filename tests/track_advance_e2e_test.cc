// The track advance in the real player: driven by the player's own
// end-of-track notice (the clock is moved past a song's length) and by the
// web "next". A tap between the plug-in's hook and the player records what
// the player itself receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sdk/player_client.h"
#include "testing/player_server.h"

namespace {

using e2e::PlayerServer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr std::int64_t kPastTheEnd = PlayerServer::kSongMs + 10;

class TrackAdvanceE2eTest : public ::testing::Test {
 protected:
  std::vector<int> Queue() const {
    return std::vector<int>(server.state.lists.songQueue.begin(),
                            server.state.lists.songQueue.end());
  }
  void PlayAt(int position) {
    EXPECT_THAT(server.GetPage("play&pos=" + std::to_string(position)).ids,
                ElementsAre(std::to_string(position)));
    server.tap.Clear();
  }

  PlayerServer server;
};

TEST_F(TrackAdvanceE2eTest, EndOfTrackPlaysTheQueuedPositionInstead) {
  ASSERT_TRUE(server.started);
  server.GetPage("queue&pos=5");
  PlayAt(1);
  server.AdvanceClock(kPastTheEnd);
  // The player never saw its notice: it was told to play entry 5.
  EXPECT_THAT(server.tap.seen, ElementsAre("pos 5", "play"));
  EXPECT_EQ(server.Position(), 5);
  EXPECT_EQ(server.Status(), 1);
  EXPECT_TRUE(Queue().empty());
  // With both lists empty the next end is the player's own business.
  server.tap.Clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("eof"));
  EXPECT_EQ(server.Position(), 6);
}

// Asked ahead of the end, the real hook answers what comes next as its
// advance will choose it, and changes nothing; a queue changed afterwards
// wins at the end all the same.
TEST_F(TrackAdvanceE2eTest, WhatComesNextIsTheHooksChoiceUntilTheQueueChanges) {
  const sdk::PlayerClient client(server.main());
  PlayAt(1);
  EXPECT_EQ(client.NextEntry(), 2) << "empty lists: the player's own next";
  server.GetPage("queue&pos=5");
  server.GetPage("block&pos=3");
  EXPECT_EQ(client.NextEntry(), 5);
  EXPECT_THAT(Queue(), ElementsAre(5));
  EXPECT_EQ(server.Position(), 1);
  server.GetPage("remove_queue&id=5");
  server.GetPage("queue&pos=8");
  EXPECT_THAT(Queue(), ElementsAre(8));
  server.tap.Clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 8);
  // With only the block list: the player's next skips blocked entry 3.
  PlayAt(2);
  EXPECT_EQ(client.NextEntry(), 4);
  EXPECT_EQ(server.state.lists.blockList.Size(), 1u);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 4);
}

// Gapless with the real plug-in: a song queued before the player asks what
// comes next is prepared and plays on at the end without a new start; one
// queued after the preparation still wins, with a new start.
TEST(TrackAdvanceGaplessE2eTest, AQueuedSongPlaysNextGaplessWhenQueuedBeforeThePreparation) {
  std::vector<std::string> output;
  PlayerServer server(e2e::TenSongs(), &output);
  ASSERT_TRUE(server.started);
  const auto song = [&](int i) { return server.Entry(i); };

  server.GetPage("queue&pos=6");
  server.GetPage("play&pos=1");
  EXPECT_THAT(output, ElementsAre("play " + song(1), "prepare " + song(6)));
  EXPECT_EQ(*server.state.lists.songQueue.begin(), 6) << "asking took nothing";
  EXPECT_EQ(server.state.lists.songQueue.Size(), 1u);
  output.clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 6);
  EXPECT_EQ(server.Status(), 1);
  EXPECT_THAT(output, ElementsAre("started " + song(6), "prepare " + song(7)));
  EXPECT_TRUE(server.state.lists.songQueue.Empty());

  // Prepared: the player's own next (7). Queued now: 3, which wins at the end.
  server.GetPage("queue&pos=3");
  output.clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 3);
  EXPECT_THAT(output, ElementsAre("started " + song(7), "play " + song(3), "prepare " + song(4)));

  // With a block list: the entry after the blocked one is prepared, and the
  // advance's next and plays take it as it plays on.
  server.GetPage("block&pos=5");
  output.clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 4);
  EXPECT_THAT(output, ElementsAre("started " + song(4), "prepare " + song(6)));
  output.clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 6);
  EXPECT_THAT(output, ElementsAre("started " + song(6), "prepare " + song(7)));
}

TEST_F(TrackAdvanceE2eTest, WebNextPlaysTheQueueBeforeTheBlockList) {
  server.GetPage("queue&pos=7");
  server.GetPage("block&pos=7");
  PlayAt(0);
  EXPECT_THAT(server.GetPage("next").ids, ElementsAre("7"));
  EXPECT_THAT(server.tap.seen, ElementsAre("pos 7", "play"));
  EXPECT_EQ(server.state.lists.blockList.Size(), 1u);
}

TEST_F(TrackAdvanceE2eTest, OneTimeBlocksAreSkippedOnce) {
  server.GetPage("block&pos=3");
  server.GetPage("block&pos=4");
  PlayAt(2);
  server.AdvanceClock(kPastTheEnd);
  // 3 is skipped and unblocked; 4 too; the list is then empty, so the last
  // next goes to the player as it is. One play per pass through the list.
  EXPECT_THAT(server.tap.seen, ElementsAre("next", "next", "next", "play", "play"));
  EXPECT_EQ(server.Position(), 5);
  EXPECT_EQ(server.state.lists.blockList.Size(), 0u);
  PlayAt(2);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 3);
}

TEST_F(TrackAdvanceE2eTest, PermanentBlocksAreSkippedEveryTime) {
  server.state.lists.bPermBlock = true;
  server.GetPage("block&pos=3");
  PlayAt(2);
  EXPECT_THAT(server.GetPage("next").ids, ElementsAre("4"));
  EXPECT_THAT(server.tap.seen, ElementsAre("next", "next", "play", "play"));
  PlayAt(2);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("next", "next", "play", "play"));
  EXPECT_EQ(server.Position(), 4);
  EXPECT_EQ(server.state.lists.blockList.Size(), 1u);
}

TEST_F(TrackAdvanceE2eTest, FullyBlockedPlaylistComesToAnEnd) {
  server.state.lists.bPermBlock = true;
  for (int i = 0; i < 10; ++i) server.GetPage("block&pos=" + std::to_string(i));
  PlayAt(0);
  // Twenty skips, two for each entry, then what was reached plays:
  // twenty-one passes, each with one next and one play.
  EXPECT_EQ(server.GetPage("next").kind, "current");
  EXPECT_EQ(server.tap.Count("next"), 21);
  EXPECT_EQ(server.tap.Count("play"), 21);
  EXPECT_EQ(server.Position(), 9);
  EXPECT_EQ(server.Status(), 1);
  // When the last entry ends, the next stops the player there: the
  // playlist is over, and nothing starts again.
  server.tap.Clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("next"));
  EXPECT_EQ(server.Position(), 9);
  EXPECT_EQ(server.Status(), 0);
  EXPECT_EQ(server.state.lists.blockList.Size(), 10u);
}

// With a block list in use, the end of the playlist is its end, as without
// one: the last song is not started again, at this end or any later one.
TEST_F(TrackAdvanceE2eTest, TheEndOfThePlaylistStopsWithABlockList) {
  server.GetPage("block&pos=3");
  PlayAt(8);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("next", "play"));
  EXPECT_EQ(server.Position(), 9);
  server.tap.Clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("next"));
  EXPECT_EQ(server.Position(), 9);
  EXPECT_EQ(server.Status(), 0);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Status(), 0);
  EXPECT_EQ(server.state.lists.blockList.Size(), 1u);
}

// With shuffle and repeat, a run of blocked entries can cross from one
// shuffled round into the next and be longer than the playlist; a permanent
// block must still never play while an entry is not blocked.
TEST_F(TrackAdvanceE2eTest, PermanentBlocksNeverPlayWhileAnEntryIsFree) {
  server.state.lists.bPermBlock = true;
  const std::set<int> blocked = {0, 1, 2, 3, 4, 5, 6, 7};  // 8 and 9 stay playable
  for (int i : blocked) server.GetPage("block&pos=" + std::to_string(i));
  PlayAt(8);
  platform::SendMessage(server.main(), WM_COMMAND, WINAMP_FILE_REPEAT, 0);
  platform::SendMessage(server.main(), WM_COMMAND, WINAMP_FILE_SHUFFLE, 0);
  for (int step = 0; step < 200; ++step) {
    platform::SendMessage(server.main(), WM_COMMAND, WINAMP_BUTTON5, 0);
    ASSERT_EQ(blocked.count(server.Position()), 0u)
        << "step " << step << ": blocked entry " << server.Position() << " plays";
  }
}

TEST_F(TrackAdvanceE2eTest, TurningThePlugInOffHandsTheAdvanceBack) {
  server.GetPage("queue&pos=5");
  EXPECT_EQ(server.GetPage(e2e::SettingsEdit("", false)).message,
            "The Settings Have Successfully Been Changed");
  EXPECT_FALSE(server.state.access.bIsPluginEnabled);
  PlayAt(1);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("eof"));
  EXPECT_EQ(server.Position(), 2);
  // The queue is left alone, and the listener still answers.
  EXPECT_THAT(server.GetPage("show_queue").ids, ElementsAre("5"));
}

// A request that comes in just as a track ends is served before the end is
// announced: when it stopped the track or chose another, the end of the old
// one must not advance again over it (play the next entry or a queued one,
// or start playing after the stop).
TEST(TrackAdvanceRaceTest, TheEndOfATrackNoLongerPlayingIsNotAnnounced) {
  struct Case {
    const char* what;
    const char* list_query;  // puts the track advance in use
    const char* request;     // waiting when the track ends
    int position_after;      // -1: whichever
    int status_after;
  };
  const Case cases[] = {
      {"play another entry, block list in use", "block&pos=9", "play&pos=5", 5, 1},
      {"play another entry, queue in use", "queue&pos=7", "play&pos=5", 5, 1},
      {"stop, block list in use", "block&pos=9", "stop", -1, 0},
      {"stop, queue in use", "queue&pos=7", "stop", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerServer server;
    server.GetPage(c.list_query);
    EXPECT_THAT(server.GetPage("play&pos=1").ids, ElementsAre("1"));
    // The request waits in its socket when the loop next runs, in the same
    // round as the end of the track.
    const int fd = testing_support::Connect(server.port, {.timeout_ms = 5000});
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(testing_support::SendAll(
        fd, std::string("GET /?action=") + c.request + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.AdvanceClock(kPastTheEnd);
    const testing_support::Reply reply = testing_support::ReadToEnd(fd);
    close(fd);
    EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200", 0), 0u);
    if (c.position_after >= 0) {
      EXPECT_EQ(server.Position(), c.position_after);
    }
    EXPECT_EQ(server.Status(), c.status_after);
  }
}

}  // namespace
