/*
 * Checks the transport and volume commands by the messages the player records, in order, and by
 * the page that comes back. Most of it is one table whose rows set the player's volume and the
 * remembered volume beforehand; the later tests chain several requests to show how a mute carries
 * over from one to the next.
 */
#include "plugin/commands/playback_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/command_fixture.h"

namespace {

using command_test::CommandTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One request with the state before it and the results expected after it. A remembered volume of
// -1 means that none is kept.
struct PlaybackCase {
  const char* query;
  int volume;      // the player's volume before the request
  int remembered;  // the remembered volume before the request
  const char* kind;
  const char* message;
  std::vector<std::string> actions;
  int remembered_after;
};

class PlaybackTest : public CommandTest {};

// The playlist has five entries, so position 5 is dropped and play is pressed alone, while "x"
// reads as 0 and selects the first entry. Web volumes are multiplied by 2.5 and cut: 3 gives 7 and
// 99 gives 247.
TEST_F(PlaybackTest, EachRequestSendsItsMessagesAndAnswers) {
  const PlaybackCase cases[] = {
      {"play", 0, -1, "current", "", {"play"}, -1},
      {"play&pos=2", 0, -1, "current", "", {"pos 2", "play"}, -1},
      {"play&pos=5", 0, -1, "current", "", {"play"}, -1},
      {"play&pos=-1", 0, -1, "current", "", {"play"}, -1},
      {"play&pos=x", 0, -1, "current", "", {"pos 0", "play"}, -1},
      {"play&pos=3x", 0, -1, "current", "", {"pos 3", "play"}, -1},
      {"stop", 0, -1, "current", "", {"stop"}, -1},
      {"next", 0, -1, "current", "", {"next"}, -1},
      {"prev", 0, -1, "current", "", {"prev"}, -1},
      {"pause", 0, -1, "current", "", {"pause"}, -1},
      {"shuffle", 0, -1, "current", "", {"shuffle"}, -1},
      {"repeat", 0, -1, "current", "", {"repeat"}, -1},
      {"volume&pos=100", 0, -1, "current", "", {"volume 250"}, -1},
      {"volume&pos=0", 90, -1, "current", "", {"volume 0"}, -1},
      {"volume&pos=1", 0, -1, "current", "", {"volume 2"}, -1},
      {"volume&pos=3", 0, -1, "current", "", {"volume 7"}, -1},
      {"volume&pos=50", 0, -1, "current", "", {"volume 125"}, -1},
      {"volume&pos=99", 0, -1, "current", "", {"volume 247"}, -1},
      {"volume&pos=abc", 90, -1, "current", "", {"volume 0"}, -1},
      {"volume&pos=101", 90, -1, "message", "Position Parameter Is Invalid", {}, -1},
      {"volume&pos=-1", 90, -1, "message", "Position Parameter Is Invalid", {}, -1},
      // A number wins over the type, and leaves the remembered volume alone.
      {"volume&pos=40&type=mute", 90, -1, "current", "", {"volume 100"}, -1},
      {"volume&pos=40&type=unmute", 90, 180, "current", "", {"volume 100"}, 180},
      {"volume", 90, -1, "message", "Position Parameter Missing or Invalid", {}, -1},
      {"volume&pos=&type=", 90, -1, "message", "Position Parameter Missing or Invalid", {}, -1},
      {"volume&type=mute", 180, -1, "current", "", {"volume 0"}, 180},
      {"volume&type=MUTE", 0, 180, "current", "", {"volume 0"}, 0},
      {"volume&type=UnMute", 50, 180, "current", "", {"volume 180"}, -1},
      {"volume&type=unmute", 50, -1, "message", "Position Parameter Is Invalid", {}, -1},
      {"volume&type=unmute", 0, 0, "message", "Position Parameter Is Invalid", {}, 0},
      {"volume&type=loud", 50, 180, "message", "Position Parameter Is Invalid", {}, 180},
  };
  for (const PlaybackCase& c : cases) {
    SCOPED_TRACE(c.query);
    SetPlaylist(5);
    player.actions.clear();
    player.volume = c.volume;
    // Set for each row, because the mute and unmute rows change it and would otherwise decide the
    // outcome of the rows after them.
    RememberedVolume() = c.remembered;
    command_test::Page page = Run(c.query);
    // A refusal is an ordinary page with status 200 too; only its kind and message tell it apart.
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.kind, c.kind);
    EXPECT_EQ(page.message, c.message);
    EXPECT_THAT(player.actions, ElementsAreArray(c.actions));
    EXPECT_EQ(RememberedVolume(), c.remembered_after);
  }
}

// Setting the volume between mute and unmute does not touch the remembered level: 20 moves the
// player to 50, yet unmute still returns to 180.
TEST_F(PlaybackTest, MuteThenUnmuteGivesBackTheVolumeBeforeTheMute) {
  player.volume = 180;
  Run("volume&type=mute");
  EXPECT_EQ(player.volume, 0);
  Run("volume&pos=20");
  EXPECT_EQ(player.volume, 50);
  Run("volume&type=unmute");
  EXPECT_EQ(player.volume, 180);
  // Given back once: a second unmute has nothing to give.
  EXPECT_EQ(Run("volume&type=unmute").message, "Position Parameter Is Invalid");
}

// The second mute reads the player at 0 and overwrites the remembered 120, and unmute needs a
// level above 0.
TEST_F(PlaybackTest, SecondMuteRemembersSilenceSoUnmuteIsRefused) {
  player.volume = 120;
  Run("volume&type=mute");
  Run("volume&type=mute");
  EXPECT_EQ(RememberedVolume(), 0);
  player.actions.clear();
  EXPECT_EQ(Run("volume&type=unmute").message, "Position Parameter Is Invalid");
  EXPECT_THAT(player.actions, IsEmpty());
}

// Passes only if the position is set before the page is written, since the page lists the current
// entry.
TEST_F(PlaybackTest, CurrentSongPageShowsThePositionTheCommandReached) {
  SetPlaylist(5);
  command_test::Page page = Run("play&pos=3");
  EXPECT_THAT(page.ids, ElementsAre("3"));
}

}  // namespace
