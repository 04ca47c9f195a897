// Tracks the output cannot play: each ends like a played track, so the
// player moves on; a run of failures as long as the playlist stops it, even
// with repeat on, instead of going round for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/output/gst_output.h"
#include "host/output/null_output.h"
#include "host/output/wav_sink.h"
#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "sdk/player_operations.h"
#include "testing/file_contents.h"
#include "testing/player_messages.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

using namespace host::testing;

// Plays like the null output, except that a file named in failing ends at
// once, from the loop, as one that cannot be played.
class PartlyFailingOutput final : public Output {
 public:
  PartlyFailingOutput(platform::MessageLoop& loop, std::set<std::string> failing, int* plays)
      : loop_(loop), clock_(loop), failing_(std::move(failing)), plays_(plays) {}
  ~PartlyFailingOutput() override { *alive_ = false; }

  void Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) override {
    ++*plays_;
    ++serial_;
    if (failing_.count(path) == 0) {
      clock_.Play(path, length_ms, std::move(on_end));
      return;
    }
    clock_.Stop();
    loop_.PostTask([this, alive = alive_, serial = serial_, on_end = std::move(on_end)] {
      if (*alive && serial == serial_) on_end(TrackEnd::kFailed);
    });
  }
  void Pause() override { clock_.Pause(); }
  void Resume() override { clock_.Resume(); }
  void Stop() override {
    ++serial_;
    clock_.Stop();
  }
  void Seek(std::int64_t position_ms) override { clock_.Seek(position_ms); }
  std::int64_t PositionMs() const override { return clock_.PositionMs(); }
  void SetVolume(int volume) override { clock_.SetVolume(volume); }

 private:
  platform::MessageLoop& loop_;
  NullOutput clock_;
  std::set<std::string> failing_;
  int* plays_;
  int serial_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class PlayerFailureTest : public ::testing::Test {
 protected:
  // A player over the songs, each 1 s long, the ones in failing unplayable.
  void Make(const std::vector<std::string>& songs, std::set<std::string> failing) {
    PlayerOptions options;
    options.output = std::make_unique<PartlyFailingOutput>(loop_, std::move(failing), &plays_);
    options.tag_reader = [](const std::string&) {
      TrackInfo info;
      info.length_ms = 1000;
      return info;
    };
    player_ = std::make_unique<Player>(loop_, std::move(options));
    for (const std::string& song : songs) AddFile(hwnd(), song);
  }
  HWND hwnd() const { return player_->main_window(); }
  void Advance(std::int64_t ms) {
    clock_.Advance(ms);
    RunPending(loop_);
  }

  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_{&clock_};
  int plays_ = 0;
  std::unique_ptr<Player> player_;
};

TEST_F(PlayerFailureTest, AFailedTrackIsSkippedLikeAnEndedOne) {
  Make({"/a", "/broken", "/c"}, {"/broken"});
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(1000);  // /a ends, /broken fails at once, /c plays
  EXPECT_EQ(Position(hwnd()), 2);
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(plays_, 3);
}

TEST_F(PlayerFailureTest, ARunOfFailuresAsLongAsThePlaylistStopsThePlayer) {
  struct Case {
    const char* what;
    std::vector<std::string> songs;
    std::set<std::string> failing;
    int plays;  // before the player stops
  };
  const Case cases[] = {
      {"one broken song on repeat", {"/x"}, {"/x"}, 1},
      {"every song broken, on repeat", {"/x", "/y", "/z"}, {"/x", "/y", "/z"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plays_ = 0;
    Make(c.songs, c.failing);
    Button(hwnd(), WINAMP_FILE_REPEAT);
    Button(hwnd(), WINAMP_BUTTON2);
    Advance(0);
    EXPECT_EQ(Status(hwnd()), 0) << "still going round";
    EXPECT_EQ(plays_, c.plays);
    // Play again is a new try.
    Button(hwnd(), WINAMP_BUTTON2);
    Advance(0);
    EXPECT_EQ(plays_, 2 * c.plays);
  }
}

TEST_F(PlayerFailureTest, APlayedTrackBreaksTheRun) {
  // With repeat: /a plays its second, /b fails, and round again; the run of
  // failures never reaches the playlist's length.
  Make({"/a", "/b"}, {"/b"});
  Button(hwnd(), WINAMP_FILE_REPEAT);
  Button(hwnd(), WINAMP_BUTTON2);
  for (int round = 0; round < 3; ++round) Advance(1000);
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(Position(hwnd()), 0);
  EXPECT_EQ(plays_, 7);

  // A track left mid-way for a broken one (previous, next) counts as
  // played too: the broken one is skipped, not taken for a whole run.
  Advance(500);
  Button(hwnd(), WINAMP_BUTTON5);  // /b fails, /a plays again
  Advance(0);
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(Position(hwnd()), 0);
}

// With the GStreamer output: files it cannot decode although their tags give
// a length (a format whose decoder is not installed, say) are failures too,
// so on repeat the player stops after one round of them instead of going
// round for ever.
TEST(PlayerFailureGstTest, FilesThatCannotBeDecodedStopThePlayerOnRepeat) {
  std::string error;
  ASSERT_TRUE(GstOutput::Initialize(&error)) << error;
  testing_support::TempFolder temp{"quelvar-failing"};
  ASSERT_TRUE(temp.ok());
  platform::MessageLoop loop;
  int notes = 0;
  const auto note = [&notes](const std::string&) { ++notes; };
  _GstElement* sink = MakeWavSink(temp.path() + "played.wav", note, &error);
  ASSERT_NE(sink, nullptr) << error;
  PlayerOptions options;
  options.output = GstOutput::Create(loop, sink, note);
  ASSERT_NE(options.output, nullptr);
  options.tag_reader = [](const std::string&) {
    TrackInfo info;
    info.length_ms = 5000;
    return info;
  };
  Player player(loop, std::move(options));
  for (const char* name : {"x.mp3", "y.mp3", "z.mp3"}) {
    ASSERT_TRUE(testing_support::WriteFile(temp.path() + name, "this is text, not sound"));
    AddFile(player.main_window(), temp.path() + name);
  }
  Button(player.main_window(), WINAMP_FILE_REPEAT);
  Button(player.main_window(), WINAMP_BUTTON2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Status(player.main_window()) != 0 && std::chrono::steady_clock::now() < deadline)
    loop.RunOnce(10);
  EXPECT_EQ(Status(player.main_window()), 0) << "still going round after " << notes << " failures";
  EXPECT_EQ(notes, 3);
}

}  // namespace
}  // namespace host
