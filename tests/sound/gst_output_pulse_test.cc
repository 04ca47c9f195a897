// The GStreamer output into a real sound server: two tones, the second
// prepared while the first plays, reach the sink one after the other with no
// silence between them, which a recording of the sink's monitor shows.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/output/gst_output.h"
#include "platform/message_loop.h"
#include "tests/sound/pulse_fixture.h"

namespace sound_tests {
namespace {

constexpr auto kStall = std::chrono::seconds(15);
// Silence an ear does not hear as a gap.
constexpr double kMaxGapSeconds = 0.005;

using GstOutputPulseTest = PulseTest;

TEST_F(GstOutputPulseTest, APreparedTrackFollowsOnTheSoundServerWithNoGap) {
  std::string error;
  ASSERT_TRUE(host::GstOutput::Initialize(&error)) << error;
  GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
  ASSERT_NE(sink, nullptr) << "no pulsesink (gstreamer1.0-pulseaudio)";
  g_object_set(sink, "server", ("unix:" + server_->socket()).c_str(), "device",
               testing_support::PulseServer::kSink, nullptr);
  platform::MessageLoop loop;
  std::vector<std::string> notes;
  auto output =
      host::GstOutput::Create(loop, sink, [&notes](const std::string& m) { notes.push_back(m); });
  ASSERT_NE(output, nullptr);
  const std::string first = Tone("first.wav", 1.0, 440);
  const std::string second = Tone("second.wav", 1.0, 660);

  StartRecording();
  int first_ends = 0, second_starts = 0, second_ends = 0;
  output->Play(first, -1, [&](host::Output::TrackEnd) { ++first_ends; });
  output->PrepareNext(
      second, -1, [&](host::Output::TrackEnd) { ++second_ends; }, [&] { ++second_starts; });
  const auto deadline = std::chrono::steady_clock::now() + kStall;
  while (second_ends == 0 && first_ends == 0 && std::chrono::steady_clock::now() < deadline) {
    loop.RunOnce(10);
  }
  output.reset();
  EXPECT_EQ(first_ends, 0);
  EXPECT_EQ(second_starts, 1);
  ASSERT_EQ(second_ends, 1) << "the second track did not end in time";
  EXPECT_TRUE(notes.empty()) << notes.front();

  const auto tones = RecordedTones();
  ASSERT_EQ(tones.size(), 2u) << server_->Log();
  EXPECT_NEAR(tones[0].hz, 440, 3);
  EXPECT_NEAR(tones[1].hz, 660, 3);
  EXPECT_NEAR(tones[0].seconds(), 1.0, 0.01);
  EXPECT_NEAR(tones[1].seconds(), 1.0, 0.01);
  EXPECT_LT(tones[1].start - tones[0].end, kMaxGapSeconds);
}

}  // namespace
}  // namespace sound_tests
