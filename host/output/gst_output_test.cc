// The GStreamer output, playing real files into a WAV file on a real loop:
// the end of a stream and a file that cannot be played both reach on_end
// from the loop, stop and a new track drop the old track's end, pause holds
// the time and the file, and the recording says what was played.
#include "host/output/gst_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/output/wav_sink.h"
#include "platform/message_loop.h"
#include "testing/file_contents.h"
#include "testing/run_loop.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

using testing_support::MeasureSound;

// Far beyond any wait below: only a stall reaches it.
constexpr auto kStall = std::chrono::seconds(10);
// Lengths in a recording are good to this much: the pipeline starts and
// stops at buffer boundaries.
constexpr double kLengthSlack = 0.15;

class GstOutputTest : public ::testing::Test {
 protected:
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
  }

  std::string Tone(const std::string& name, double seconds, int hz) {
    const std::string path = temp_.path() + name;
    EXPECT_TRUE(testing_support::MakeTone(path, seconds, hz)) << path;
    return path;
  }

  // Plays path (its tags giving length_ms) with an on_end that counts.
  void Play(const std::string& path, std::int64_t length_ms = -1) {
    output_->Play(path, length_ms, [this](Output::TrackEnd how) {
      ++ends_;
      last_end_ = how;
    });
  }

  // Runs the loop until done() or kStall; false on a stall.
  bool RunUntil(const std::function<bool()>& done) {
    return testing_support::RunLoopUntil(loop_, done, kStall);
  }

  void RunFor(std::chrono::milliseconds time) { testing_support::RunLoopFor(loop_, time); }

  testing_support::TempFolder temp_{"quelvar-gst"};
  platform::MessageLoop loop_;
  std::string wav_;
  std::vector<std::string> notes_;
  int ends_ = 0;
  Output::TrackEnd last_end_ = Output::TrackEnd::kPlayed;
  std::unique_ptr<GstOutput> output_;
};

TEST_F(GstOutputTest, PlaysAStreamToItsEndInRealTimeAndSaysSoFromTheLoop) {
  const std::string tone = Tone("tone.wav", 0.6, 440);
  const auto started = std::chrono::steady_clock::now();
  Play(tone);
  EXPECT_EQ(ends_, 0) << "on_end ran inside Play";
  RunFor(std::chrono::milliseconds(300));
  const std::int64_t midway = output_->PositionMs();
  EXPECT_GT(midway, 100);
  EXPECT_LT(midway, 550);
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; })) << "the end of the stream never came";
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(took, 0.55) << "not real time";
  EXPECT_NEAR(output_->PositionMs(), 600, 30) << "at its end the time is the stream's length";
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(last_end_, Output::TrackEnd::kPlayed);
  EXPECT_TRUE(notes_.empty()) << notes_.front();

  const auto sound = MeasureSound(wav_);
  ASSERT_TRUE(sound.ok);
  EXPECT_NEAR(sound.seconds, 0.6, kLengthSlack);
  EXPECT_NEAR(sound.hz, 440, 15);
  EXPECT_NEAR(sound.rms, 0.5 / std::sqrt(2.0), 0.03);
}

TEST_F(GstOutputTest, AFileThatCannotBePlayedIsNotedAndEndsAtOnce) {
  const std::string not_audio = temp_.path() + "not audio.mp3";
  ASSERT_TRUE(testing_support::WriteFile(not_audio, "this is text, not sound"));
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {{"not audio", not_audio},
                        {"missing", temp_.path() + "gone.flac"},
                        {"a folder", temp_.path()}};
  for (const Case& c : cases) {
    notes_.clear();
    ends_ = 0;
    // The length its tags would give: a track that could not be played has
    // still played nothing of it.
    Play(c.path, 5000);
    ASSERT_TRUE(RunUntil([this] { return ends_ > 0; })) << c.what << ": stalled";
    EXPECT_EQ(last_end_, Output::TrackEnd::kFailed) << c.what;
    EXPECT_EQ(output_->PositionMs(), 0) << c.what;
    ASSERT_EQ(notes_.size(), 1u) << c.what;
    EXPECT_NE(notes_[0].find(c.path + ": cannot be played"), std::string::npos) << notes_[0];
  }
  // And the next good track plays as ever.
  ends_ = 0;
  Play(Tone("after.wav", 0.3, 440));
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; }));
  EXPECT_EQ(last_end_, Output::TrackEnd::kPlayed);
  EXPECT_NEAR(MeasureSound(wav_).seconds, 0.3, kLengthSlack);
}

TEST_F(GstOutputTest, StopAndANewTrackDropTheEndOfTheTrackThatWasPlaying) {
  const std::string tone = Tone("tone.wav", 0.4, 440);
  Play(tone);
  RunFor(std::chrono::milliseconds(200));
  output_->Stop();
  EXPECT_EQ(output_->PositionMs(), 0);
  const double recorded = MeasureSound(wav_).seconds;
  EXPECT_NEAR(recorded, 0.2, kLengthSlack);
  RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(ends_, 0) << "a stopped track ended";
  EXPECT_EQ(MeasureSound(wav_).seconds, recorded) << "the file grew after the stop";

  // A track replaced mid-way: only the second one ends, once.
  Play(tone);
  RunFor(std::chrono::milliseconds(200));
  Play(Tone("second.wav", 0.3, 880));
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; }));
  RunFor(std::chrono::milliseconds(400));
  EXPECT_EQ(ends_, 1);
  EXPECT_NEAR(MeasureSound(wav_, recorded + 0.25).hz, 880, 30)
      << "the second track was recorded last";
}

TEST_F(GstOutputTest, PauseHoldsTheTimeAndTheRecordingUntilResumed) {
  Play(Tone("tone.wav", 0.6, 440));
  RunFor(std::chrono::milliseconds(250));
  output_->Pause();
  const std::int64_t held = output_->PositionMs();
  const double recorded = MeasureSound(wav_).seconds;
  RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(output_->PositionMs(), held);
  EXPECT_EQ(MeasureSound(wav_).seconds, recorded);
  EXPECT_EQ(ends_, 0);
  output_->Resume();
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; }));
  // The pause added nothing: the recording is the track, once.
  EXPECT_NEAR(MeasureSound(wav_).seconds, 0.6, kLengthSlack);
}

TEST_F(GstOutputTest, TheVolumeScalesTheSamples) {
  Play(Tone("tone.wav", 0.5, 440));
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; }));
  output_->SetVolume(128);
  ends_ = 0;
  Play(Tone("tone.wav", 0.5, 440));
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; }));
  const auto full = MeasureSound(wav_, 0.1, 0.3);
  const auto half = MeasureSound(wav_, 0.6, 0.3);
  ASSERT_TRUE(full.ok && half.ok);
  EXPECT_NEAR(half.rms / full.rms, 128.0 / 255.0, 0.02);
}

TEST_F(GstOutputTest, SeekMovesThePlayingTrackAndPastTheEndEndsIt) {
  const std::string tone = Tone("tone.wav", 1.0, 440);
  Play(tone);
  output_->Seek(700);  // before the stream has started: made once it has
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; }));
  EXPECT_NEAR(MeasureSound(wav_).seconds, 0.3, kLengthSlack) << "the seek skipped 0.7 s";

  ends_ = 0;
  Play(tone);
  RunFor(std::chrono::milliseconds(200));
  output_->Pause();
  output_->Seek(500);
  RunFor(std::chrono::milliseconds(200));
  EXPECT_NEAR(output_->PositionMs(), 500, 20) << "a paused track moves and stays paused";
  output_->Seek(5000);
  EXPECT_EQ(ends_, 0) << "on_end ran inside Seek";
  ASSERT_TRUE(RunUntil([this] { return ends_ > 0; }));
  EXPECT_EQ(output_->PositionMs(), 1000);
  output_->Stop();
  output_->Seek(100);
  EXPECT_EQ(output_->PositionMs(), 0) << "a stopped output does not seek";
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// A file is a stream that can seek; the same sound through a pipe can only
// be played through, and says so once it has started.
TEST_F(GstOutputTest, CanSeekTellsAFileFromAPipe) {
  const std::string tone = Tone("tone.wav", 1.0, 440);
  EXPECT_FALSE(output_->CanSeek()) << "stopped";
  Play(tone);
  EXPECT_TRUE(output_->CanSeek()) << "not started yet: the seek would be made once it has";
  RunFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(output_->CanSeek()) << "a file";
  output_->Stop();

  const std::string pipe = temp_.path() + "live.wav";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Held open for both ends here, so opening it for reading never waits, and
  // filled with what the pipe holds: the tone's first part, a live source's
  // sound as far as it has come.
  const int live = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(live, 0);
  const std::string bytes = testing_support::ReadFile(tone);
  ASSERT_GT(write(live, bytes.data(), bytes.size()), 0);
  ends_ = 0;
  Play(pipe);
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(ends_, 0) << "the pipe's sound is playing";
  EXPECT_GT(output_->PositionMs(), 0);
  EXPECT_FALSE(output_->CanSeek()) << "a pipe";
  // The end of the source first: a read still waiting for more then ends.
  close(live);
  output_->Stop();
}

}  // namespace
}  // namespace host
