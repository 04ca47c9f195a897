// What the sound tests share: a private PulseAudio started for each test
// (skipped, saying why, when it cannot start), the tones they play, and the
// tones found in what its null sink's monitor recorded, printed as measured.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/pulse_server.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace sound_tests {

// Most that may pass between the start of the recording and the moment it
// takes what reaches the sink.
constexpr auto kRecordingSettles = std::chrono::milliseconds(500);

class PulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    server_ = std::make_unique<testing_support::PulseServer>();
    if (!server_->ok()) GTEST_SKIP() << "no private sound server: " << server_->why();
  }

  std::string Tone(const std::string& name, double seconds, int hz) {
    const std::string path = temp_ / name;
    EXPECT_TRUE(testing_support::MakeTone(path, seconds, hz)) << path;
    return path;
  }

  void StartRecording() {
    recording_ =
        std::make_unique<testing_support::PulseRecording>(*server_, temp_ / "recorded.wav");
    ASSERT_TRUE(recording_->started()) << "parec did not start (pulseaudio-utils)";
    std::this_thread::sleep_for(kRecordingSettles);
  }

  // Ends the recording and finds its tones, each printed with the silence
  // before it.
  std::vector<testing_support::Tone> RecordedTones() {
    EXPECT_TRUE(recording_->Stop()) << recording_->Log();
    const testing_support::Samples samples = testing_support::ReadSamples(recording_->path());
    EXPECT_TRUE(samples.ok) << "sox could not read " << recording_->path();
    const std::vector<testing_support::Tone> tones = testing_support::FindTones(samples);
    std::printf("[ recorded ] %.3f s\n", static_cast<double>(samples.values.size()) / samples.rate);
    for (std::size_t i = 0; i < tones.size(); ++i) {
      const double gap = i == 0 ? tones[i].start : tones[i].start - tones[i - 1].end;
      std::printf("[ tone %zu   ] %s %.1f ms, then %.3f s of %.1f Hz\n", i + 1,
                  i == 0 ? "from the start of the recording" : "gap", gap * 1000,
                  tones[i].seconds(), tones[i].hz);
    }
    return tones;
  }

  testing_support::TempFolder temp_{"quelvar-sound"};
  std::unique_ptr<testing_support::PulseServer> server_;
  std::unique_ptr<testing_support::PulseRecording> recording_;
};

}  // namespace sound_tests
