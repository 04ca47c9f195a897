// The GStreamer output's handover from one track to a prepared next one,
// played into a WAV file on a real loop: two tracks prepared back to back
// are one recording with no silence in it, the player hears of the switch
// once, at the switch, and every way of dropping the preparation ends the
// playing track as if none had been made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/output/gst_output.h"
#include "host/output/wav_sink.h"
#include "platform/message_loop.h"
#include "testing/file_contents.h"
#include "testing/run_loop.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

using testing_support::FindTones;
using testing_support::MeasureSound;
using testing_support::ReadSamples;
using testing_support::Tone;

// Far beyond any wait below: only a stall reaches it.
constexpr auto kStall = std::chrono::seconds(10);
// Two tracks that run into each other may have this much silence between
// them, at most: what an ear does not hear as a gap.
constexpr double kMaxGapSeconds = 0.005;
// The pipeline starts and stops on buffer boundaries.
constexpr double kLengthSlack = 0.15;

constexpr double kFirstSeconds = 0.6;
constexpr double kSecondSeconds = 0.5;

class GstOutputGaplessTest : public ::testing::Test {
 protected:
  // What the callbacks of one track saw.
  struct Calls {
    int ends = 0;
    Output::TrackEnd how = Output::TrackEnd::kPlayed;
    int starts = 0;
    std::int64_t position_at_start_ms = -1;  // the output's time as it started
    double recorded_at_start = -1;           // seconds in the file as it started
  };

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GstOutput::Initialize(&error)) << error;
    ASSERT_TRUE(temp_.ok());
    wav_ = temp_.path() + "played.wav";
    _GstElement* sink = MakeWavSink(
        wav_, [this](const std::string& m) { notes_.push_back(m); }, &error);
    ASSERT_NE(sink, nullptr) << error;
    output_ = GstOutput::Create(loop_, sink, [this](const std::string& m) { notes_.push_back(m); });
    ASSERT_NE(output_, nullptr);
    first_ = MakeTone("first.wav", kFirstSeconds, 440);
    second_ = MakeTone("second.wav", kSecondSeconds, 880);
  }

  std::string MakeTone(const std::string& name, double seconds, int hz) {
    const std::string path = temp_.path() + name;
    EXPECT_TRUE(testing_support::MakeTone(path, seconds, hz)) << path;
    return path;
  }

  Output::EndCallback EndOf(Calls* calls) {
    return [calls](Output::TrackEnd how) {
      ++calls->ends;
      calls->how = how;
    };
  }
  Output::StartCallback StartOf(Calls* calls) {
    return [this, calls] {
      ++calls->starts;
      calls->position_at_start_ms = output_->PositionMs();
      calls->recorded_at_start = MeasureSound(wav_).seconds;
    };
  }

  void Prepare(const std::string& path, Calls* calls) {
    output_->PrepareNext(path, -1, EndOf(calls), StartOf(calls));
  }

  bool RunUntil(const std::function<bool()>& done) {
    return testing_support::RunLoopUntil(loop_, done, kStall);
  }
  void RunFor(std::chrono::milliseconds time) { testing_support::RunLoopFor(loop_, time); }

  std::vector<testing_support::Tone> RecordedTones() {
    const auto samples = ReadSamples(wav_);
    EXPECT_TRUE(samples.ok) << wav_;
    return FindTones(samples);
  }

  testing_support::TempFolder temp_{"quelvar-gapless"};
  platform::MessageLoop loop_;
  std::string wav_;
  std::string first_;
  std::string second_;
  std::vector<std::string> notes_;
  std::unique_ptr<GstOutput> output_;
};

TEST_F(GstOutputGaplessTest, APreparedTrackFollowsWithNoSilenceAndIsToldOnceAtTheSwitch) {
  Calls first, second;
  output_->Play(first_, -1, EndOf(&first));
  Prepare(second_, &second);
  ASSERT_TRUE(RunUntil([&] { return second.ends > 0; })) << "the second track never ended";
  RunFor(std::chrono::milliseconds(200));

  EXPECT_EQ(first.ends, 0) << "the track that handed over was also told as ended";
  EXPECT_EQ(second.starts, 1);
  EXPECT_EQ(second.ends, 1);
  EXPECT_EQ(second.how, Output::TrackEnd::kPlayed);
  // Told when the first track had been played out, not when it was read.
  EXPECT_NEAR(second.recorded_at_start, kFirstSeconds, 0.1);
  EXPECT_GE(second.position_at_start_ms, 0);
  EXPECT_LT(second.position_at_start_ms, 100) << "the time did not restart with the second track";
  EXPECT_NEAR(output_->PositionMs(), kSecondSeconds * 1000, 30)
      << "at its end, the second's length";
  EXPECT_TRUE(notes_.empty()) << notes_.front();

  const std::vector<Tone> tones = RecordedTones();
  ASSERT_EQ(tones.size(), 2u) << "a silence split the recording, or a tone is missing";
  const double gap = tones[1].start - tones[0].end;
  std::printf("[ tones    ] %.3f s of %.1f Hz, gap %.2f ms, %.3f s of %.1f Hz\n",
              tones[0].seconds(), tones[0].hz, gap * 1000, tones[1].seconds(), tones[1].hz);
  EXPECT_LT(gap, kMaxGapSeconds);
  EXPECT_NEAR(tones[0].hz, 440, 2);
  EXPECT_NEAR(tones[1].hz, 880, 4);
  // One continuous recording of both, to the sample or nearly.
  EXPECT_NEAR(tones[0].seconds(), kFirstSeconds, 0.005);
  EXPECT_NEAR(tones[1].seconds(), kSecondSeconds, 0.005);
  EXPECT_NEAR(MeasureSound(wav_).seconds, kFirstSeconds + kSecondSeconds, 0.005);
}

TEST_F(GstOutputGaplessTest, EveryWayOfDroppingThePreparationEndsTheTrackAsBefore) {
  struct Case {
    const char* what;
    std::function<void(GstOutput&)> drop;
    int first_ends;  // a stopped track has no end to tell
    // When: at once, mostly before the playbin takes the URI, or once it has
    // (for a short file it reads to the end at the start).
    int after_ms = 150;
  };
  const Case cases[] = {
      {"cancelled at once", [](GstOutput& o) { o.CancelNext(); }, 1, 0},
      {"cancelled", [](GstOutput& o) { o.CancelNext(); }, 1},
      {"paused and resumed",
       [](GstOutput& o) {
         o.Pause();
         o.Resume();
       },
       1},
      {"seeking", [](GstOutput& o) { o.Seek(100); }, 1},
      {"stopped", [](GstOutput& o) { o.Stop(); }, 0},
  };
  for (const Case& c : cases) {
    Calls first, second;
    output_->Play(first_, -1, EndOf(&first));
    Prepare(second_, &second);
    RunFor(std::chrono::milliseconds(c.after_ms));
    c.drop(*output_);
    // Past the first track's end and the second's, had it been played.
    RunFor(std::chrono::milliseconds(1200));
    EXPECT_EQ(first.ends, c.first_ends) << c.what;
    EXPECT_EQ(second.starts, 0) << c.what;
    EXPECT_EQ(second.ends, 0) << c.what;
  }
  // And a new Play in place of the preparation: only the new track ends.
  Calls first, second, again;
  output_->Play(first_, -1, EndOf(&first));
  Prepare(second_, &second);
  RunFor(std::chrono::milliseconds(150));
  output_->Play(first_, -1, EndOf(&again));
  ASSERT_TRUE(RunUntil([&] { return again.ends > 0; }));
  RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(first.ends + second.starts + second.ends, 0);
  // The file holds only what was played, one track after another: the
  // first track each time, never the second.
  const std::vector<Tone> tones = RecordedTones();
  ASSERT_FALSE(tones.empty());
  for (const Tone& tone : tones) EXPECT_NEAR(tone.hz, 440, 2) << "the prepared track was played";
}

TEST_F(GstOutputGaplessTest, APreparedTrackThatCannotBePlayedIsDroppedAndFailsWhenPlayed) {
  const std::string not_audio = temp_.path() + "not audio.mp3";
  ASSERT_TRUE(testing_support::WriteFile(not_audio, "this is text, not sound"));
  Calls first, second;
  output_->Play(first_, -1, EndOf(&first));
  Prepare(not_audio, &second);
  ASSERT_TRUE(RunUntil([&] { return first.ends > 0; }));
  EXPECT_EQ(first.how, Output::TrackEnd::kPlayed);
  EXPECT_EQ(second.starts + second.ends, 0);
  EXPECT_TRUE(notes_.empty()) << "said before it was played: " << notes_.front();

  // The player then plays it as the next track, and is told as ever.
  Calls played;
  output_->Play(not_audio, -1, EndOf(&played));
  ASSERT_TRUE(RunUntil([&] { return played.ends > 0; }));
  EXPECT_EQ(played.how, Output::TrackEnd::kFailed);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(notes_[0].find(not_audio + ": cannot be played"), std::string::npos) << notes_[0];

  // What the dropped decoder still says fails no later track.
  Calls good;
  output_->Play(first_, -1, EndOf(&good));
  ASSERT_TRUE(RunUntil([&] { return good.ends > 0; }));
  EXPECT_EQ(good.how, Output::TrackEnd::kPlayed);
  EXPECT_EQ(notes_.size(), 1u);
}

}  // namespace
}  // namespace host
