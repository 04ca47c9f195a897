// The real quelvar-player with the real plug-in, playing real files through
// GStreamer into a WAV file (--output wav:FILE) while a web client asks for
// its state over 127.0.0.1. What was played is measured in the recording
// with sox: its length, its dominant frequency and its loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/loopback_client.h"
#include "testing/player_process.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

#include "tests/built_programs.h"

namespace fs = std::filesystem;

namespace {

using testing_support::MeasureSound;
using Clock = std::chrono::steady_clock;

constexpr int kAnswerTimeoutMs = 5000;
// How often the client asks for the state.
constexpr auto kPollEvery = std::chrono::milliseconds(100);
// Only a stalled player takes this long.
constexpr auto kStall = std::chrono::seconds(15);
// A recording's length is good to this much (tracks start and end on
// buffer boundaries, and the client's commands come at poll times).
constexpr double kSlack = 0.2;

// The state the current-song page shows.
struct State {
  bool answered = false;
  long entry = -1;     // playlist_id of the current song
  std::string status;  // "play", "pause", "stop"
  int seconds = -1;    // time_elapsed, m:ss
  std::string title;
};

// Measures a stretch of the recording and says what was measured in the
// test's output, so a run shows the numbers its checks judged.
testing_support::SoundStats Measured(const char* what, const std::string& wav, double start = 0,
                                     double length = -1) {
  const testing_support::SoundStats stats = MeasureSound(wav, start, length);
  std::printf("[ sox      ] %s: %.3f s, RMS amplitude %.4f, rough frequency %.0f Hz\n", what,
              stats.seconds, stats.rms, stats.hz);
  return stats;
}

std::string Element(const std::string& xml, const std::string& name) {
  const std::string open = "<" + name + ">";
  const std::size_t start = xml.find(open);
  if (start == std::string::npos) return {};
  const std::size_t end = xml.find("</" + name + ">", start);
  return end == std::string::npos ? std::string()
                                  : xml.substr(start + open.size(), end - start - open.size());
}

class SoundE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    for (const char* folder : {"plugins", "music", "cwd"}) fs::create_directories(root_ / folder);
    fs::copy_file(QUELVAR_PLUGIN_LIBRARY, root_ / "plugins" / "gen_quelvar.so");
    port_ = testing_support::FreePort();
    ASSERT_NE(port_, 0);
    std::ofstream(root_ / "plugins" / "gen_quelvar.dat")
        << "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=" << port_ << "\n";
  }

  std::string Tone(const std::string& name, double seconds, int hz) {
    const std::string path = (root_ / "music" / name).string();
    EXPECT_TRUE(testing_support::MakeTone(path, seconds, hz)) << path;
    return path;
  }

  // Starts the player on the files, recording into wav_, and waits until it
  // answers.
  void Start(const std::vector<std::string>& files) {
    std::vector<std::string> args = {
        "--headless", "--output", "wav:" + wav_, "--plugins", (root_ / "plugins").string(), "--"};
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_TRUE(player_.Start(args, (root_ / "cwd").string()));
    const int fd = player_.ConnectWhenListening(port_, kAnswerTimeoutMs);
    ASSERT_GE(fd, 0) << "the player did not listen:\n" << player_.Log();
    close(fd);
  }

  // Runs a web command (or "current") and reads the state it answers with.
  State Ask(const std::string& command) {
    const std::string answer =
        testing_support::Exchange(port_, "GET /?action=" + command + "&output=xml HTTP/1.0\r\n\r\n",
                                  {.timeout_ms = kAnswerTimeoutMs})
            .bytes;
    State state;
    state.answered = answer.find("</response>") != std::string::npos;
    const std::string id = Element(answer, "playlist_id");
    state.entry = id.empty() ? -1 : std::atol(id.c_str());
    state.status = Element(answer, "status");
    const std::string time = Element(answer, "time_elapsed");
    const std::size_t colon = time.find(':');
    if (colon != std::string::npos) {
      state.seconds = std::atoi(time.c_str()) * 60 + std::atoi(time.c_str() + colon + 1);
    }
    state.title = Element(answer, "song_title");
    return state;
  }

  // Asks for the state every kPollEvery until done(state) or kStall; every
  // state seen is kept in seen_. False on a stall.
  bool PollUntil(const std::function<bool(const State&)>& done) {
    const auto deadline = Clock::now() + kStall;
    while (Clock::now() < deadline) {
      seen_.push_back(Ask("current"));
      if (!seen_.back().answered) return false;
      if (done(seen_.back())) return true;
      std::this_thread::sleep_for(kPollEvery);
    }
    return false;
  }

  // Polls for a while, whatever the state.
  void PollFor(std::chrono::milliseconds time) {
    const auto until = Clock::now() + time;
    PollUntil([until](const State&) { return Clock::now() >= until; });
  }

  testing_support::TempFolder temp_{"quelvar-sound"};
  fs::path root_ = temp_.path();
  std::string wav_ = (root_ / "played.wav").string();
  testing_support::PlayerProcess player_{QUELVAR_PLAYER_BINARY, (root_ / "player.log").string()};
  int port_ = 0;
  std::vector<State> seen_;
};

TEST_F(SoundE2eTest, ATrackPlaysToItsEndInRealTimeAndTheNextOneStarts) {
  Start({Tone("a.wav", 2.0, 440), Tone("b.wav", 1.0, 880)});
  const auto started = Clock::now();
  const State play = Ask("play");
  EXPECT_EQ(play.status, "play");
  EXPECT_EQ(play.entry, 0);
  EXPECT_EQ(play.title, "a") << "an untagged file is titled by its name";
  ASSERT_TRUE(PollUntil([](const State& s) { return s.status == "stop"; })) << player_.Log();
  const double took = std::chrono::duration<double>(Clock::now() - started).count();

  // The first track: playing, its time growing from 0 to 1 s; then the
  // second one, playing; then the end of the playlist stops the player.
  int first_max = -1;
  bool second_played = false;
  for (const State& s : seen_) {
    if (s.status == "stop") continue;
    EXPECT_EQ(s.status, "play");
    if (s.entry == 0) {
      EXPECT_GE(s.seconds, first_max) << "the time went back";
      EXPECT_FALSE(second_played) << "the first track again after the second";
      first_max = std::max(first_max, s.seconds);
    } else {
      EXPECT_EQ(s.entry, 1);
      second_played = true;
    }
  }
  // A poll in the track's last moment may see its whole length, 0:02.
  EXPECT_GE(first_max, 1) << "the first track's time did not grow";
  EXPECT_LE(first_max, 2) << "the first track ran past its length";
  EXPECT_TRUE(second_played);
  EXPECT_GT(took, 2.8) << "faster than real time";

  // The recording: the two tracks, one after the other, nothing else.
  const auto whole = Measured("both tracks", wav_);
  ASSERT_TRUE(whole.ok) << wav_;
  EXPECT_NEAR(whole.seconds, 3.0, kSlack);
  const auto first = Measured("the first track, 0.1 s to 1.9 s", wav_, 0.1, 1.8);
  EXPECT_NEAR(first.seconds, 1.8, 0.01);
  EXPECT_NEAR(first.hz, 440, 15);
  EXPECT_NEAR(Measured("the second track, 2.2 s to 2.8 s", wav_, 2.2, 0.6).hz, 880, 25);
  EXPECT_NEAR(first.rms, 0.5 / std::sqrt(2.0), 0.03) << "played at the full volume";
}

TEST_F(SoundE2eTest, PauseHoldsTimeAndSoundResumeGoesOnAndStopEndsTheRecording) {
  Start({Tone("a.wav", 2.0, 440)});
  EXPECT_EQ(Ask("play").status, "play");
  PollFor(std::chrono::milliseconds(1100));
  const State paused = Ask("pause");
  EXPECT_EQ(paused.status, "pause");
  const double at_pause = Measured("at the pause", wav_).seconds;
  EXPECT_NEAR(at_pause, 1.1, kSlack);
  PollFor(std::chrono::milliseconds(800));
  for (const State& s : seen_) {
    if (s.status != "pause") continue;
    EXPECT_EQ(s.seconds, paused.seconds) << "the time moved while paused";
  }
  EXPECT_EQ(Ask("current").status, "pause");
  EXPECT_EQ(Measured("0.8 s into the pause", wav_).seconds, at_pause)
      << "sound was recorded while paused";

  EXPECT_EQ(Ask("pause").status, "play") << "pause again goes on";
  ASSERT_TRUE(PollUntil([](const State& s) { return s.status == "stop"; })) << player_.Log();
  const auto track = Measured("the paused track, played out", wav_);
  EXPECT_NEAR(track.seconds, 2.0, kSlack) << "the paused track was recorded once, whole";
  EXPECT_NEAR(track.hz, 440, 15);

  // Played again from its beginning, and stopped on the way.
  EXPECT_EQ(Ask("play").status, "play");
  PollFor(std::chrono::milliseconds(700));
  const State stopped = Ask("stop");
  EXPECT_EQ(stopped.status, "stop");
  EXPECT_EQ(stopped.seconds, 0);
  const double at_stop = Measured("at the stop", wav_).seconds;
  EXPECT_NEAR(at_stop, track.seconds + 0.7, kSlack);
  PollFor(std::chrono::milliseconds(600));
  EXPECT_EQ(Measured("0.6 s after the stop", wav_).seconds, at_stop)
      << "sound was recorded after the stop";
  EXPECT_EQ(Ask("current").status, "stop");
}

TEST_F(SoundE2eTest, HalvingTheVolumeHalvesTheLoudness) {
  Start({Tone("a.wav", 2.0, 440)});
  Ask("volume&pos=100");  // the player's 250
  EXPECT_EQ(Ask("play").status, "play");
  PollFor(std::chrono::milliseconds(1000));
  EXPECT_EQ(Ask("volume&pos=50").status, "play");  // 125
  ASSERT_TRUE(PollUntil([](const State& s) { return s.status == "stop"; })) << player_.Log();
  const auto loud = Measured("web volume 100, 0.1 s to 0.8 s", wav_, 0.1, 0.7);
  const auto soft = Measured("web volume 50, 1.25 s to 1.85 s", wav_, 1.25, 0.6);
  ASSERT_TRUE(loud.ok && soft.ok);
  EXPECT_NEAR(loud.rms, 250.0 / 255 * 0.5 / std::sqrt(2.0), 0.03);
  EXPECT_NEAR(soft.rms / loud.rms, 0.5, 0.03);
  EXPECT_NEAR(soft.hz, 440, 15) << "the same tone, softer";
  EXPECT_NEAR(Measured("the whole track", wav_).seconds, 2.0, kSlack);
}

TEST_F(SoundE2eTest, AFileThatCannotBeDecodedIsSkippedWithoutAStall) {
  const std::string broken = (root_ / "music" / "broken.mp3").string();
  std::ofstream(broken) << "this is text, not sound";
  Start({broken, Tone("a.wav", 1.0, 440)});
  const auto started = Clock::now();
  Ask("play");
  ASSERT_TRUE(PollUntil([](const State& s) { return s.entry == 1 && s.status == "play"; }))
      << "the player stalled on the file it cannot play:\n"
      << player_.Log();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 1.0);
  ASSERT_TRUE(PollUntil([](const State& s) { return s.status == "stop"; })) << player_.Log();
  EXPECT_NE(player_.Log().find(broken + ": cannot be played ("), std::string::npos)
      << player_.Log();
  const auto sound = Measured("after the skipped file", wav_);
  EXPECT_NEAR(sound.seconds, 1.0, kSlack) << player_.Log();
  EXPECT_NEAR(sound.hz, 440, 15);
}

}  // namespace
