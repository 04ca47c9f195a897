// The track advance in the real player: driven by the player's own
// end-of-track notice (the clock is moved past a song's length) and by the
// web "next". A tap between the plug-in's hook and the player records what
// the player itself receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/commands_e2e_support.h"

namespace {

using e2e::PlayerServer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr std::int64_t kPastTheEnd = PlayerServer::kSongMs + 10;

class TrackAdvanceE2eTest : public ::testing::Test {
 protected:
  std::vector<int> Queue() const {
    return std::vector<int>(server.state.songQueue.begin(), server.state.songQueue.end());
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

TEST_F(TrackAdvanceE2eTest, WebNextPlaysTheQueueBeforeTheBlockList) {
  server.GetPage("queue&pos=7");
  server.GetPage("block&pos=7");
  PlayAt(0);
  EXPECT_THAT(server.GetPage("next").ids, ElementsAre("7"));
  EXPECT_THAT(server.tap.seen, ElementsAre("pos 7", "play"));
  EXPECT_EQ(server.state.blockList.Size(), 1u);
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
  EXPECT_EQ(server.state.blockList.Size(), 0u);
  PlayAt(2);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.Position(), 3);
}

TEST_F(TrackAdvanceE2eTest, PermanentBlocksAreSkippedEveryTime) {
  server.state.bPermBlock = true;
  server.GetPage("block&pos=3");
  PlayAt(2);
  EXPECT_THAT(server.GetPage("next").ids, ElementsAre("4"));
  EXPECT_THAT(server.tap.seen, ElementsAre("next", "next", "play", "play"));
  PlayAt(2);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("next", "next", "play", "play"));
  EXPECT_EQ(server.Position(), 4);
  EXPECT_EQ(server.state.blockList.Size(), 1u);
}

TEST_F(TrackAdvanceE2eTest, FullyBlockedPlaylistComesToAnEnd) {
  server.state.bPermBlock = true;
  for (int i = 0; i < 10; ++i) server.GetPage("block&pos=" + std::to_string(i));
  PlayAt(0);
  // Ten skips, one for each entry, then what was reached plays: eleven
  // passes, each with one next and one play.
  EXPECT_EQ(server.GetPage("next").kind, "current");
  EXPECT_EQ(server.tap.Count("next"), 11);
  EXPECT_EQ(server.tap.Count("play"), 11);
  EXPECT_EQ(server.Position(), 9);
  EXPECT_EQ(server.Status(), 1);
  server.tap.Clear();
  server.AdvanceClock(kPastTheEnd);
  EXPECT_EQ(server.tap.Count("next"), 11);
  EXPECT_EQ(server.tap.Count("play"), 11);
  EXPECT_EQ(server.tap.Count("eof"), 0);
  EXPECT_EQ(server.state.blockList.Size(), 10u);
}

TEST_F(TrackAdvanceE2eTest, TurningThePlugInOffHandsTheAdvanceBack) {
  server.GetPage("queue&pos=5");
  EXPECT_EQ(server.GetPage(e2e::SettingsEdit("", false)).message,
            "The Settings Have Successfully Been Changed");
  EXPECT_FALSE(server.state.bIsPluginEnabled);
  PlayAt(1);
  server.AdvanceClock(kPastTheEnd);
  EXPECT_THAT(server.tap.seen, ElementsAre("eof"));
  EXPECT_EQ(server.Position(), 2);
  // The queue is left alone, and the listener still answers.
  EXPECT_THAT(server.GetPage("show_queue").ids, ElementsAre("5"));
}

}  // namespace
