// The front end's questions and commands, against the real player: each
// reaches the operation it means, with its arguments where the player reads
// them.
#include "host/desktop/player_client.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "host/player/player.h"
#include "host/player/player_test_support.h"
#include "platform/clock.h"
#include "platform/message_loop.h"

namespace host::desktop {
namespace {

// Runs the client against a real Player whose tags come from a map and whose time moves only when
// the test advances the clock, so elapsed times can be compared exactly.
class PlayerClientTest : public ::testing::Test {
 protected:
  PlayerClientTest() : loop_(&clock_) {
    PlayerOptions options;
    options.tag_reader = [this](const std::string& path) {
      auto it = tags_.find(path);
      return it != tags_.end() ? it->second : TrackInfo{};
    };
    player_ = std::make_unique<Player>(loop_, std::move(options));
    TrackInfo first;
    first.artist = "First Artist";
    first.title = "First Title";
    first.album = "First Album";
    first.length_ms = 61000;
    tags_["/music/first.flac"] = first;
    // Only the length is set: the empty title is what makes Entry fall back to the file's name.
    TrackInfo second;
    second.length_ms = 30000;
    tags_["/music/02 Untagged.ogg"] = second;
  }

  // Members are destroyed in reverse order, so the player goes first, while the tag map its reader
  // looks into, the loop and the clock still exist.
  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::map<std::string, TrackInfo> tags_;
  std::unique_ptr<Player> player_;
};

TEST_F(PlayerClientTest, RowsAndStateReadBackWhatTheCommandsDid) {
  PlayerClient client(player_->main_window());
  // Fields not named keep their defaults, so this also checks for a stopped, empty player with a
  // track length of -1.
  EXPECT_EQ(client.State(), PlayerState{.volume = Player::kDefaultVolume}) << "a fresh player";
  EXPECT_EQ(client.Entry(0).title, "") << "outside the playlist";

  client.Add("/music/first.flac");
  client.Add("/music/02 Untagged.ogg");
  const EntryText first = client.Entry(0);
  EXPECT_EQ(first.artist, "First Artist");
  EXPECT_EQ(first.title, "First Title");
  EXPECT_EQ(first.album, "First Album");
  EXPECT_EQ(first.length_ms, 61000);
  const EntryText second = client.Entry(1);
  EXPECT_EQ(second.title, "02 Untagged") << "the file's name stands in for a missing title";
  EXPECT_EQ(second.artist, "");
  EXPECT_EQ(second.length_ms, 30000);

  client.PlayEntry(1);
  client.SetVolume(100);
  client.Press(WINAMP_FILE_SHUFFLE);
  client.Press(WINAMP_FILE_REPEAT);
  // The clock goes from 1000 to 3000 while the second entry plays, hence 2000 ms elapsed below.
  clock_.Advance(2000);
  PlayerState state = client.State();
  EXPECT_EQ(state.status, 1);
  EXPECT_EQ(state.length, 2u);
  EXPECT_EQ(state.position, 1u);
  EXPECT_EQ(state.elapsed_ms, 2000);
  EXPECT_EQ(state.track_ms, 30000);
  EXPECT_EQ(state.volume, 100);
  EXPECT_TRUE(state.shuffle);
  EXPECT_TRUE(state.repeat);

  client.Seek(12000);
  EXPECT_EQ(client.State().elapsed_ms, 12000);
  // A target before the start of the track reads back as 0.
  client.Seek(-50);
  EXPECT_EQ(client.State().elapsed_ms, 0);
  client.Press(WINAMP_BUTTON3);
  EXPECT_EQ(client.State().status, 3);
  client.Press(WINAMP_BUTTON4);
  EXPECT_EQ(client.State().status, 0);

  // The entry after the deleted one moves up, so the old index 1 is read at index 0.
  client.Delete(0);
  state = client.State();
  EXPECT_EQ(state.length, 1u);
  EXPECT_EQ(client.Entry(0).title, "02 Untagged");
}

}  // namespace
}  // namespace host::desktop
