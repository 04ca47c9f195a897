// The typed client's questions and commands, against the real player with
// the null output: each reaches the operation it means, with its arguments
// where the player reads them.
#include "sdk/player_client.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "host/output/null_output.h"
#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"

namespace sdk {
namespace {

// Drives a real player through PlayerClient and checks what it reports back. The player runs on a
// message loop whose clock is set by hand, so playback time moves only when a test calls Advance
// and elapsed times can be compared exactly. Tags come from a map instead of from files, so the
// paths need not exist. Each test gets a fresh player and makes its own client from the player's
// main window; within a test the steps build on each other, and most tables continue from the
// state the row before left.
class PlayerClientTest : public ::testing::Test {
 protected:
  PlayerClientTest() : loop_(&clock_) {
    host::PlayerOptions options;
    // Looks the path up when the player asks, so entries put into tags_ after the player is built
    // are still found. A path that is not listed gives an empty TrackInfo, which the tests use as
    // a song without tags and of unknown length.
    options.tag_reader = [this](const std::string& path) {
      auto it = tags_.find(path);
      return it != tags_.end() ? it->second : host::TrackInfo{};
    };
    player_ = std::make_unique<host::Player>(loop_, std::move(options));
    host::TrackInfo first;
    first.artist = "First Artist";
    first.title = "First Title";
    first.album = "First Album";
    first.length_ms = 61000;
    tags_["/music/first.flac"] = first;
    host::TrackInfo second;
    // Only the length is set, so the title has to come from the file name.
    second.length_ms = 30000;
    tags_["/music/02 Untagged.ogg"] = second;
  }

  // The order of these members matters: loop_ takes the address of clock_, and player_ uses loop_
  // and, through the tag reader, tags_. Declared last, player_ is destroyed first, while the
  // others still exist.
  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::map<std::string, host::TrackInfo> tags_;
  std::unique_ptr<host::Player> player_;
};

TEST_F(PlayerClientTest, RowsAndStateReadBackWhatTheCommandsDid) {
  PlayerClient client(player_->main_window());
  // Fields not named here take PlayerState's defaults, so the comparison covers them as well.
  EXPECT_EQ(client.State(), PlayerState{.volume = host::Player::kDefaultVolume})
      << "a fresh player";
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
  client.Press(kButtonShuffle);
  client.Press(kButtonRepeat);
  // Well inside the 30 s track, so it is still playing when the state is read.
  clock_.Advance(2000);
  PlayerState state = client.State();
  EXPECT_EQ(state.status, kStatusPlaying);
  EXPECT_EQ(state.length, 2u);
  EXPECT_EQ(state.position, 1u);
  EXPECT_EQ(state.elapsed_ms, 2000);
  EXPECT_EQ(state.track_ms, 30000);
  EXPECT_EQ(state.volume, 100);
  EXPECT_TRUE(state.shuffle);
  EXPECT_TRUE(state.repeat);

  client.Seek(12000);
  EXPECT_EQ(client.State().elapsed_ms, 12000);
  // Seek takes a negative time as the start of the song; SeekWithin, tested further down, refuses
  // it and stays where it was.
  client.Seek(-50);
  EXPECT_EQ(client.State().elapsed_ms, 0);
  client.Press(kButtonPause);
  EXPECT_EQ(client.State().status, kStatusPaused);
  client.Press(kButtonStop);
  EXPECT_EQ(client.State().status, kStatusStopped);

  // The untagged song moves up from 1 to 0, and its text must follow it.
  client.Delete(0);
  state = client.State();
  EXPECT_EQ(state.length, 1u);
  EXPECT_EQ(client.Entry(0).title, "02 Untagged");
}

TEST_F(PlayerClientTest, EachCallReachesItsOperation) {
  const PlayerClient client(player_->main_window());
  EXPECT_EQ(client.window(), player_->main_window());
  EXPECT_EQ(client.EditorWindow(), player_->editor_window());
  EXPECT_EQ(client.FileName(0), nullptr) << "outside the playlist";
  for (const char* path : {"/music/a.flac", "/music/b.flac", "/music/c.flac"}) client.Add(path);
  EXPECT_EQ(client.ListLength(), 3);
  EXPECT_STREQ(client.FileName(2), "/music/c.flac");
  EXPECT_EQ(client.FileName(3), nullptr);
  EXPECT_EQ(client.FileName(-1), nullptr);

  client.SetPosition(2);
  EXPECT_EQ(client.ListPosition(), 2);
  client.SetPosition(7);
  EXPECT_EQ(client.ListPosition(), 2) << "outside the playlist: ignored";
  EXPECT_EQ(client.PlayStatus(), kStatusStopped) << "a new position does not start playback";

  // Each press starts from where the one before ended: from 2, previous goes to 1, pause stays
  // there, next goes back to 2 and plays again although the song was paused, and stop keeps the
  // position.
  const struct {
    Button button;
    int status;
    int position;
  } presses[] = {
      {kButtonPlay, kStatusPlaying, 2}, {kButtonPrevious, kStatusPlaying, 1},
      {kButtonPause, kStatusPaused, 1}, {kButtonNext, kStatusPlaying, 2},
      {kButtonStop, kStatusStopped, 2},
  };
  for (const auto& press : presses) {
    client.Press(press.button);
    EXPECT_EQ(client.PlayStatus(), press.status) << press.button;
    EXPECT_EQ(client.ListPosition(), press.position) << press.button;
  }
  // Only one of the two toggles is pressed, so a mix-up of shuffle and repeat would show.
  client.Press(kButtonShuffle);
  EXPECT_TRUE(client.Shuffle());
  EXPECT_FALSE(client.Repeat());

  // Values outside 0..255 are held to the nearest end: 300 reads back as 255 and -5 as 0. The
  // check after the loop relies on 128 being the last row.
  const struct {
    int set;
    int read;
  } volumes[] = {{0, 0}, {255, 255}, {300, 255}, {-5, 0}, {128, 128}};
  for (const auto& volume : volumes) {
    client.SetVolume(volume.set);
    EXPECT_EQ(client.Volume(), volume.read) << volume.set;
  }
  // Reading goes through the same operation as setting, with -666 in place of a volume, so a
  // second read shows that the first did not set anything.
  EXPECT_EQ(client.Volume(), 128) << "asking leaves the volume as it is";

  client.Press(kButtonPlay);
  EXPECT_EQ(client.TrackMs(), -1) << "untagged: length unknown";
  clock_.Advance(1500);
  EXPECT_EQ(client.ElapsedMs(), 1500);
  client.Delete(9);
  EXPECT_EQ(client.ListLength(), 3) << "outside the playlist: nothing deleted";
  client.Clear();
  EXPECT_EQ(client.ListLength(), 0);
  EXPECT_EQ(client.PlayStatus(), kStatusStopped);
  EXPECT_EQ(client.ElapsedMs(), 0);
}

// A live stream: plays and keeps time like the null output, but cannot seek.
class UnseekableOutput final : public host::Output {
 public:
  // Built on the test's own loop, so Advance moves this output's position too.
  explicit UnseekableOutput(platform::MessageLoop& loop) : clock_(loop) {}
  void Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) override {
    clock_.Play(path, length_ms, std::move(on_end));
  }
  void Pause() override { clock_.Pause(); }
  void Resume() override { clock_.Resume(); }
  void Stop() override { clock_.Stop(); }
  // Passed on even though CanSeek says no: if the player sought regardless, the elapsed time would
  // jump and the test would notice.
  void Seek(std::int64_t position_ms) override { clock_.Seek(position_ms); }
  bool CanSeek() const override { return false; }
  std::int64_t PositionMs() const override { return clock_.PositionMs(); }
  void SetVolume(int volume) override { clock_.SetVolume(volume); }

 private:
  host::NullOutput clock_;
};

TEST_F(PlayerClientTest, SeekWithinRefusesWhatItCannotDoAndChangesNothingThen) {
  const PlayerClient client(player_->main_window());
  client.Add("/music/first.flac");  // 61 s
  client.Add("/music/unknown length.flac");
  EXPECT_EQ(client.SeekWithin(1000), SeekResult::kStopped);
  client.Press(kButtonPlay);
  clock_.Advance(5000);
  // The track is 61000 ms long, so 60999 is the last time accepted and 61000 the first refused.
  // After a refusal elapsed_after repeats the last accepted time; the clock stands still during
  // the loop.
  const struct {
    std::int64_t ms;
    SeekResult result;
    std::int64_t elapsed_after;
  } cases[] = {
      {20500, SeekResult::kDone, 20500},          {0, SeekResult::kDone, 0},
      {60999, SeekResult::kDone, 60999},          {61000, SeekResult::kOutsideTrack, 60999},
      {900000, SeekResult::kOutsideTrack, 60999}, {-1, SeekResult::kOutsideTrack, 60999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client.SeekWithin(c.ms), c.result) << c.ms;
    EXPECT_EQ(client.ElapsedMs(), c.elapsed_after) << c.ms;
    EXPECT_EQ(client.PlayStatus(), kStatusPlaying) << c.ms << ": the song plays on";
  }
  client.Press(kButtonPause);
  EXPECT_EQ(client.SeekWithin(3000), SeekResult::kDone);
  EXPECT_EQ(client.PlayStatus(), kStatusPaused) << "a paused song stays paused";
  EXPECT_EQ(client.ElapsedMs(), 3000);

  // Goes on to the entry without a length, where an hour is accepted because only a known length
  // sets an upper bound.
  client.Press(kButtonNext);
  EXPECT_EQ(client.SeekWithin(3'600'000), SeekResult::kDone) << "no length to hold it to";
  EXPECT_EQ(client.ElapsedMs(), 3'600'000);

  host::PlayerOptions options;
  options.output = std::make_unique<UnseekableOutput>(loop_);
  // A second player on the same loop, so one Advance moves its time as well.
  host::Player live(loop_, std::move(options));
  const PlayerClient stream(live.main_window());
  stream.Add("/music/first.flac");
  stream.Press(kButtonPlay);
  clock_.Advance(2000);
  EXPECT_EQ(stream.SeekWithin(10000), SeekResult::kNotSeekable);
  EXPECT_EQ(stream.ElapsedMs(), 2000);
}

TEST_F(PlayerClientTest, MoveKeepsTheCurrentSongAndTheGenerationFollowsEveryChange) {
  const PlayerClient client(player_->main_window());
  std::uint64_t generation = client.PlaylistGeneration();
  // Each change of the entries gives a number not seen before; anything
  // else leaves it.
  auto changed = [&] {
    const std::uint64_t now = client.PlaylistGeneration();
    const bool different = now != generation;
    generation = now;
    return different;
  };
  for (const char* path : {"/music/a.flac", "/music/b.flac", "/music/c.flac", "/music/d.flac"}) {
    client.Add(path);
  }
  EXPECT_TRUE(changed()) << "added";
  client.PlayEntry(1);  // b
  client.SetVolume(10);
  // Pressed twice, so shuffle is off again for the rest of the test.
  client.Press(kButtonShuffle);
  client.Press(kButtonShuffle);
  EXPECT_FALSE(changed()) << "playing, the volume and the toggles are not the entries";
  // Gives the song a time other than 0, so a move that restarted it would be seen.
  clock_.Advance(1000);

  // Each row works on the order the one before left, starting from abcd with b playing. Moving 1
  // to 3 takes b out, leaving acd, and puts it back last: acdb. Moving 0 to 3 then takes a to the
  // end: cdba, with b now at 2.
  const struct {
    int from, to;
    bool moved;
    const char* order;  // the entries' initials afterwards
    int current;
  } cases[] = {
      {1, 3, true, "acdb", 3},   // the current song itself
      {0, 3, true, "cdba", 2},   // from before it to after it
      {3, 0, true, "acdb", 3},   // from after it to before it
      {0, 1, true, "cadb", 3},   // both before it
      {2, 2, true, "cadb", 3},   // onto its own place
      {4, 0, false, "cadb", 3},  // outside
      {0, -1, false, "cadb", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    EXPECT_EQ(client.Move(c.from, c.to), c.moved);
    std::string order;
    // Character 7 is the first after "/music/", the file's initial.
    for (int i = 0; i < client.ListLength(); ++i) order += client.FileName(i)[7];
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(client.ListPosition(), c.current);
    EXPECT_EQ(client.PlayStatus(), kStatusPlaying) << "the song plays on";
    EXPECT_EQ(client.ElapsedMs(), 1000) << "from where it was";
    // Moving an entry onto its own place answers true but leaves the entries as they were, so the
    // number must stay.
    EXPECT_EQ(changed(), c.moved && c.from != c.to);
  }
  // The player knows the playing song by its new place: deleting the entry
  // where it stood before the moves leaves it playing.
  client.Delete(1);
  EXPECT_EQ(client.PlayStatus(), kStatusPlaying);
  EXPECT_STREQ(client.FileName(client.ListPosition()), "/music/b.flac");
  EXPECT_TRUE(changed()) << "deleted";
  client.Clear();
  EXPECT_TRUE(changed()) << "cleared";
}

// Without a plug-in's hook the player answers what comes next with its own
// order, and asking moves nothing. Steps past the first (what a hook asks
// below itself when it skips entries) count the player's nexts ahead.
TEST_F(PlayerClientTest, WhatComesNextIsThePlayersOwnNextWithoutAHook) {
  const PlayerClient client(player_->main_window());
  EXPECT_EQ(client.NextEntry(), -1) << "empty playlist";
  for (const char* path : {"/music/a.flac", "/music/b.flac", "/music/c.flac"}) client.Add(path);
  // steps counts beyond the first next, so the entry asked for is steps + 1 ahead. From 0, steps 1
  // gives 2 and steps 2 runs past the end: -1. With repeat it wraps: from 1, steps 3 is four
  // ahead, 5, which among three entries is 2.
  const struct {
    int position;
    bool repeat;
    WPARAM steps;
    LRESULT next;
  } cases[] = {
      {0, false, 0, 1}, {1, false, 0, 2},  {2, false, 0, -1}, {2, true, 0, 0},
      {0, false, 1, 2}, {0, false, 2, -1}, {1, true, 3, 2},
  };
  for (const auto& c : cases) {
    client.SetPosition(c.position);
    // The button flips repeat, so it is pressed only when the current state differs from the
    // row's.
    if (client.Repeat() != c.repeat) client.Press(kButtonRepeat);
    // Sent as a raw operation because NextEntry is called without a number of steps.
    EXPECT_EQ(client.Op(IPC_GET_NEXT_ENTRY, c.steps), c.next)
        << "position " << c.position << " steps " << c.steps << " repeat " << c.repeat;
    EXPECT_EQ(client.ListPosition(), c.position);
  }
  client.SetPosition(0);
  client.Press(kButtonPlay);
  EXPECT_EQ(client.NextEntry(), 1);
  EXPECT_EQ(client.PlayStatus(), kStatusPlaying);
  EXPECT_EQ(client.ListPosition(), 0);
}

TEST(ShownTitleTest, TheTagOrTheFileNameWithoutFolderAndExtension) {
  // A tag wins over the path. Otherwise the folder goes first and then the extension, so the dot
  // in "/music.d/name" cuts nothing, and a dot that begins the name, as in ".hidden", does not
  // start an extension.
  const struct {
    const char* tag;
    const char* path;
    const char* shown;
  } cases[] = {
      {"Tagged", "/music/file.flac", "Tagged"},
      {"", "/music/01 Untagged Song.flac", "01 Untagged Song"},
      {"", "/music/no-extension", "no-extension"},
      {"", "/music/.hidden", ".hidden"},
      {"", "/music.d/name", "name"},
      {"", "plain.mp3", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownTitle(c.tag, c.path), c.shown) << c.path;
}

}  // namespace
}  // namespace sdk
