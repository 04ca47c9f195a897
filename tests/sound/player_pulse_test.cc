// The real quelvar-player with --output auto on a desktop with a sound
// server: a private PulseAudio, which GStreamer's automatic sink finds. Two
// tones played one after the other are recorded from the server's null sink
// and measured: each tone's pitch and length, and the silence between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "testing/loopback_client.h"
#include "testing/player_process.h"
#include "tests/built_programs.h"
#include "tests/sound/pulse_fixture.h"

namespace fs = std::filesystem;

namespace sound_tests {
namespace {

constexpr int kAnswerTimeoutMs = 5000;
constexpr auto kStall = std::chrono::seconds(20);
constexpr double kToneSeconds = 2.0;
// The most silence allowed between the two tracks: the player prepares the
// next one ahead and the output hands it over, so none an ear would hear.
constexpr double kMaxGapSeconds = 0.005;

class PlayerPulseTest : public PulseTest {
 protected:
  void SetUp() override {
    PulseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const fs::path root = temp_.path();
    for (const char* folder : {"plugins", "cwd"}) fs::create_directories(root / folder);
    fs::copy_file(QUELVAR_PLUGIN_LIBRARY, root / "plugins" / "gen_quelvar.so");
    port_ = testing_support::FreePort();
    ASSERT_NE(port_, 0);
    std::ofstream(root / "plugins" / "gen_quelvar.dat")
        << "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=" << port_ << "\n";
  }

  std::string Ask(const std::string& command) {
    return testing_support::Exchange(port_,
                                     "GET /?action=" + command + "&output=xml HTTP/1.0\r\n\r\n",
                                     {.timeout_ms = kAnswerTimeoutMs})
        .bytes;
  }

  int port_ = 0;
  testing_support::PlayerProcess player_{QUELVAR_PLAYER_BINARY, temp_ / "player.log"};
};

TEST_F(PlayerPulseTest, TwoTonesPlayOneAfterTheOtherAtTheirPitchAndLength) {
  const std::string first = Tone("first.wav", kToneSeconds, 440);
  const std::string second = Tone("second.wav", kToneSeconds, 660);
  StartRecording();
  ASSERT_TRUE(player_.Start(
      {"--headless", "--output", "auto", "--plugins", temp_ / "plugins", "--", first, second},
      temp_ / "cwd", server_->ClientEnvironment()));
  const int fd = player_.ConnectWhenListening(port_, kAnswerTimeoutMs);
  ASSERT_GE(fd, 0) << "the player did not listen:\n" << player_.Log();
  close(fd);
  ASSERT_NE(player_.Log().find("output: system audio"), std::string::npos)
      << "the automatic sink did not find the sound server:\n"
      << player_.Log();

  ASSERT_NE(Ask("play").find("<status>play</status>"), std::string::npos);
  const auto deadline = std::chrono::steady_clock::now() + kStall;
  bool stopped = false;
  while (!stopped && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stopped = Ask("current").find("<status>stop</status>") != std::string::npos;
  }
  ASSERT_TRUE(stopped) << "the playlist did not come to its end:\n" << player_.Log();
  // What the server still holds in its buffers reaches the sink.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  player_.Stop();

  const auto tones = RecordedTones();
  ASSERT_EQ(tones.size(), 2u) << player_.Log();
  EXPECT_NEAR(tones[0].hz, 440, 3);
  EXPECT_NEAR(tones[1].hz, 660, 3);
  EXPECT_NEAR(tones[0].seconds(), kToneSeconds, 0.02);
  EXPECT_NEAR(tones[1].seconds(), kToneSeconds, 0.02);
  const double gap = tones[1].start - tones[0].end;
  std::printf("[ gap      ] %.1f ms between the two tracks through --output auto\n", gap * 1000);
  EXPECT_LT(gap, kMaxGapSeconds);
}

}  // namespace
}  // namespace sound_tests
