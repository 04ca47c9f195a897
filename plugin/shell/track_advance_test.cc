#include "plugin/shell/track_advance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/player_client.h"
#include "testing/command_fixture.h"

namespace {

using ::testing::ElementsAreArray;

enum class Advance { kEndOfTrack, kNext };

struct AdvanceCase {
  const char* name;
  int entries;
  int position;
  bool enabled;
  bool perm_block;
  bool repeat;
  std::vector<int> queue;
  std::vector<int> blocked;  // playlist positions whose files are blocked
  Advance message;
  std::vector<std::string> actions;  // what reached the player, in order
  int position_after;
  std::vector<int> queue_after;
  std::size_t blocked_after;
};

std::vector<AdvanceCase> AdvanceCases() {
  return {
      {"queued position is played",
       10,
       1,
       true,
       false,
       false,
       {5},
       {},
       Advance::kEndOfTrack,
       {"pos 5", "play"},
       5,
       {},
       0},
      {"queue front only",
       10,
       1,
       true,
       false,
       false,
       {5, 2},
       {},
       Advance::kNext,
       {"pos 5", "play"},
       5,
       {2},
       0},
      {"position beyond the playlist selects nothing",
       10,
       1,
       true,
       false,
       false,
       {12},
       {},
       Advance::kNext,
       {"play"},
       1,
       {},
       0},
      {"negative position selects nothing",
       10,
       1,
       true,
       false,
       false,
       {-1},
       {},
       Advance::kNext,
       {"play"},
       1,
       {},
       0},
      {"queue wins over the block list",
       10,
       1,
       true,
       false,
       false,
       {3},
       {3},
       Advance::kNext,
       {"pos 3", "play"},
       3,
       {},
       1},
      {"disabled leaves the queue alone",
       10,
       1,
       false,
       false,
       false,
       {5},
       {},
       Advance::kEndOfTrack,
       {"eof"},
       2,
       {5},
       0},
      {"disabled leaves the block list alone",
       10,
       1,
       false,
       false,
       false,
       {},
       {2},
       Advance::kNext,
       {"next"},
       2,
       {},
       1},
      {"nothing listed: the player's own end of track",
       10,
       1,
       true,
       false,
       false,
       {},
       {},
       Advance::kEndOfTrack,
       {"eof"},
       2,
       {},
       0},
      {"nothing listed: the player's own next",
       10,
       1,
       true,
       false,
       false,
       {},
       {},
       Advance::kNext,
       {"next"},
       2,
       {},
       0},
      {"end of track reaches the player as next",
       10,
       1,
       true,
       false,
       false,
       {},
       {7},
       Advance::kEndOfTrack,
       {"next", "play"},
       2,
       {},
       1},
      // One-time block: skipped once and taken off the list. The list is then
      // empty, so the nested next goes to the player as it is.
      {"one-time block is skipped",
       10,
       2,
       true,
       false,
       false,
       {},
       {3},
       Advance::kNext,
       {"next", "next", "play"},
       4,
       {},
       0},
      // Every pass through the block list plays, once per pass.
      {"permanent block stays",
       10,
       2,
       true,
       true,
       false,
       {},
       {3},
       Advance::kNext,
       {"next", "next", "play", "play"},
       4,
       {},
       1},
      {"run of blocked entries",
       10,
       2,
       true,
       true,
       false,
       {},
       {3, 4, 5},
       Advance::kEndOfTrack,
       {"next", "next", "next", "next", "play", "play", "play", "play"},
       6,
       {},
       3},
      // One-time blocks all used up: the last pass finds the list empty and
      // lets the player advance by itself.
      {"one-time blocks end when the list is empty",
       3,
       0,
       true,
       false,
       true,
       {},
       {0, 1, 2},
       Advance::kNext,
       {"next", "next", "next", "next", "play", "play", "play"},
       1,
       {},
       0},
      // Every entry blocked for good: twice as many skips as the playlist
      // has entries, then what was reached plays.
      {"fully blocked playlist ends",
       3,
       0,
       true,
       true,
       true,
       {},
       {0, 1, 2},
       Advance::kNext,
       {"next", "next", "next", "next", "next", "next", "next", "play", "play", "play", "play",
        "play", "play", "play"},
       1,
       {},
       3},
      // The last entry ended without repeat: the player's next stops it and
      // the playlist is over, blocked entries or not. Pressed, next still
      // plays what it reached.
      {"end of the playlist with a block list",
       3,
       2,
       true,
       true,
       false,
       {},
       {0},
       Advance::kEndOfTrack,
       {"next"},
       2,
       {},
       1},
      {"end of the playlist after a run of blocked entries",
       4,
       1,
       true,
       true,
       false,
       {},
       {2, 3},
       Advance::kEndOfTrack,
       {"next", "next", "next"},
       3,
       {},
       2},
      {"next pressed at the end with a block list",
       3,
       2,
       true,
       true,
       false,
       {},
       {0},
       Advance::kNext,
       {"next", "play"},
       2,
       {},
       1},
      {"fully blocked at the end without repeat",
       3,
       2,
       true,
       true,
       false,
       {},
       {0, 1, 2},
       Advance::kEndOfTrack,
       {"next"},
       2,
       {},
       3},
      {"one blocked entry alone",
       1,
       0,
       true,
       true,
       false,
       {},
       {0},
       Advance::kNext,
       {"next", "next", "next", "play", "play", "play"},
       0,
       {},
       1},
      {"empty playlist with a block list",
       0,
       0,
       true,
       true,
       false,
       {},
       {},
       Advance::kNext,
       {"next", "play"},
       0,
       {},
       1},
  };
}

class TrackAdvanceTest : public command_test::CommandTest {
 protected:
  TrackAdvanceTest() { command_test::InstallAdvanceHook(state); }

  // The playlist, the player and the lists as the case has them before its message.
  void Arrange(const AdvanceCase& c) {
    SetPlaylist(c.entries);
    player.position = c.position;
    player.repeat = c.repeat;
    player.status = 1;  // playing, as when a track ends or next is pressed
    player.actions.clear();
    state.access.bIsPluginEnabled = c.enabled;
    state.lists.bPermBlock = c.perm_block;
    state.lists.songQueue.Clear();
    for (int p : c.queue) state.lists.songQueue.Enqueue(p);
    state.lists.blockList.Clear();
    for (int p : c.blocked) state.lists.blockList.Add(player.playlist[p].file);
    if (c.entries == 0) state.lists.blockList.Add("/music/elsewhere.mp3");
  }
  std::vector<int> Queue() const {
    return std::vector<int>(state.lists.songQueue.begin(), state.lists.songQueue.end());
  }

  void Send(Advance message) {
    if (message == Advance::kEndOfTrack) {
      platform::SendMessage(player.main(), WM_WA_MPEG_EOF, 0, 0);
    } else {
      platform::SendMessage(player.main(), WM_COMMAND, WINAMP_BUTTON5, 0);
    }
  }
};

TEST_F(TrackAdvanceTest, QueueFirstThenBlockListElseThePlayer) {
  for (const AdvanceCase& c : AdvanceCases()) {
    SCOPED_TRACE(c.name);
    Arrange(c);
    Send(c.message);
    EXPECT_THAT(player.actions, ElementsAreArray(c.actions));
    EXPECT_EQ(player.position, c.position_after);
    EXPECT_THAT(Queue(), ElementsAreArray(c.queue_after));
    EXPECT_EQ(state.lists.blockList.Size(), c.blocked_after);
  }
}

// Asked ahead of the end of a track, what comes next names the entry the
// advance then plays (-1: the playlist is over), and changes nothing: the
// player is not moved, the queue keeps its front, no one-time block is used.
TEST_F(TrackAdvanceTest, WhatComesNextForetellsTheEndOfTrackWithoutChangingAnything) {
  int foretold = 0;
  for (const AdvanceCase& c : AdvanceCases()) {
    if (c.message != Advance::kEndOfTrack) continue;
    SCOPED_TRACE(c.name);
    Arrange(c);
    const std::vector<int> queue = Queue();
    const std::size_t blocked = state.lists.blockList.Size();
    const int answer = sdk::PlayerClient(player.main()).NextEntry();
    EXPECT_THAT(player.actions, ::testing::IsEmpty());
    EXPECT_EQ(player.position, c.position);
    EXPECT_EQ(Queue(), queue);
    EXPECT_EQ(state.lists.blockList.Size(), blocked);
    Send(c.message);
    const bool plays = player.Count("play") > 0 || player.Count("eof") > 0;
    EXPECT_EQ(answer, plays ? player.position : -1);
    ++foretold;
  }
  EXPECT_GE(foretold, 8);
}

TEST_F(TrackAdvanceTest, OneTimeBlockPlaysTheNextTimeItComesUp) {
  SetPlaylist(10);
  player.position = 2;
  state.lists.blockList.Add(player.playlist[3].file);
  Send(Advance::kNext);
  EXPECT_EQ(player.position, 4);
  player.position = 2;
  state.lists.blockList.Add(player.playlist[7].file);  // keep the block list in use
  player.actions.clear();
  Send(Advance::kNext);
  EXPECT_EQ(player.position, 3);
  EXPECT_EQ(player.Count("play"), 1);
}

TEST_F(TrackAdvanceTest, PermanentBlockIsSkippedEveryTime) {
  SetPlaylist(10);
  state.lists.bPermBlock = true;
  state.lists.blockList.Add(player.playlist[3].file);
  for (int round = 0; round < 2; ++round) {
    player.position = 2;
    Send(Advance::kNext);
    EXPECT_EQ(player.position, 4) << "round " << round;
  }
}

TEST_F(TrackAdvanceTest, BlockedNamesMatchInAnyLetterCase) {
  SetPlaylist(10);
  player.position = 2;
  state.lists.blockList.Add("/MUSIC/Song3.MP3");
  Send(Advance::kNext);
  EXPECT_EQ(player.position, 4);
  EXPECT_EQ(state.lists.blockList.Size(), 0u);
}

TEST_F(TrackAdvanceTest, EachFullyBlockedAdvanceGetsItsOwnSkipBudget) {
  // The nesting depth belongs to one advance; the next one starts afresh.
  SetPlaylist(2);
  player.repeat = 1;
  state.lists.bPermBlock = true;
  state.lists.blockList.Add(player.playlist[0].file);
  state.lists.blockList.Add(player.playlist[1].file);
  for (int round = 0; round < 3; ++round) {
    player.actions.clear();
    Send(Advance::kNext);
    EXPECT_EQ(player.Count("next"), 5) << "round " << round;
    EXPECT_EQ(player.Count("play"), 5) << "round " << round;
  }
}

// However long a run of blocked entries, skipping it must not use the stack
// once per entry: a run of a few tens of thousands used to exhaust it.
TEST_F(TrackAdvanceTest, ALongRunOfBlockedEntriesIsSkippedWithoutDeepNesting) {
  constexpr int kEntries = 300000;
  SetPlaylist(kEntries);
  state.lists.bPermBlock = true;
  for (int i = 1; i < kEntries - 1; ++i) state.lists.blockList.Add(player.playlist[i].file);
  player.position = 0;
  player.actions.clear();
  Send(Advance::kNext);
  EXPECT_EQ(player.position, kEntries - 1);
  EXPECT_EQ(player.Count("next"), kEntries - 1);
  EXPECT_EQ(player.Count("play"), kEntries - 1);
}

TEST_F(TrackAdvanceTest, NextWithANotificationCodeInTheHighWordStillAdvances) {
  SetPlaylist(10);
  state.lists.songQueue.Enqueue(6);
  platform::SendMessage(player.main(), WM_COMMAND, (1u << 16) | WINAMP_BUTTON5, 0);
  EXPECT_THAT(player.actions, ElementsAreArray({"pos 6", "play"}));
}

TEST(IsTrackAdvanceMessage, EndOfTrackAndTheNextButtonOnly) {
  EXPECT_TRUE(IsTrackAdvanceMessage(WM_WA_MPEG_EOF, 0));
  EXPECT_TRUE(IsTrackAdvanceMessage(WM_COMMAND, WINAMP_BUTTON5));
  EXPECT_TRUE(IsTrackAdvanceMessage(WM_COMMAND, (7u << 16) | WINAMP_BUTTON5));
  EXPECT_FALSE(IsTrackAdvanceMessage(WM_COMMAND, WINAMP_BUTTON2));
  EXPECT_FALSE(IsTrackAdvanceMessage(WM_COMMAND, WINAMP_BUTTON1));
  EXPECT_FALSE(IsTrackAdvanceMessage(WM_USER, WINAMP_BUTTON5));
}

}  // namespace
