// --output: what each value chooses, and what is said when the choice
// cannot be had.
#include "host/output/output_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/output/null_output.h"
#include "platform/message_loop.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

// Each row runs on its own; the kind and path of a row marked invalid are placeholders that are
// never compared.
TEST(OutputChoiceTest, ParsesAutoNullAndAWavFile) {
  using Kind = OutputChoice::Kind;
  struct Case {
    const char* text;
    bool valid;
    Kind kind;
    const char* wav_path;
  };
  const Case cases[] = {
      {"auto", true, Kind::kAuto, ""},
      {"null", true, Kind::kNull, ""},
      {"wav:/tmp/out.wav", true, Kind::kWav, "/tmp/out.wav"},
      {"wav:a:b.wav", true, Kind::kWav, "a:b.wav"},  // only the first colon is the prefix's
      {"wav:", false, Kind::kAuto, ""},              // no file
      {"wav", false, Kind::kAuto, ""},
      {"AUTO", false, Kind::kAuto, ""},
      {"", false, Kind::kAuto, ""},
      {"pulse", false, Kind::kAuto, ""},
  };
  for (const Case& c : cases) {
    const auto choice = ParseOutputChoice(c.text);
    // ASSERT rather than EXPECT, because a wrong nullopt would otherwise be dereferenced below.
    ASSERT_EQ(choice.has_value(), c.valid) << c.text;
    if (!choice) continue;
    EXPECT_EQ(choice->kind, c.kind) << c.text;
    EXPECT_EQ(choice->wav_path, c.wav_path) << c.text;
  }
}

// Builds outputs on a real loop and gathers every note of the test in order. loop_ is declared
// before made_, so it is destroyed after it and outlives the output, as MakeOutput requires.
class MakeOutputTest : public ::testing::Test {
 protected:
  bool Make(const OutputChoice& choice) {
    return MakeOutput(
        choice, loop_, [this](const std::string& m) { notes_.push_back(m); }, &made_);
  }
  platform::MessageLoop loop_;
  std::vector<std::string> notes_;
  MadeOutput made_;
};

TEST_F(MakeOutputTest, NullIsTheClockAndSaysItIsSilent) {
  ASSERT_TRUE(Make({OutputChoice::Kind::kNull, {}}));
  EXPECT_NE(dynamic_cast<NullOutput*>(made_.output.get()), nullptr);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(made_.description.rfind("null (silent", 0), 0u) << made_.description;
  EXPECT_TRUE(notes_.empty());
}

// Holds on machines with and without sound: the outcome is compared with a fresh probe of the
// device, and each outcome has its own expected notes and description.
TEST_F(MakeOutputTest, AutoPlaysOnTheDeviceOrSaysOnceThatItFellBackToSilence) {
  ASSERT_TRUE(Make({OutputChoice::Kind::kAuto, {}}));
  ASSERT_NE(made_.output, nullptr);
  const bool silent = dynamic_cast<NullOutput*>(made_.output.get()) != nullptr;
  EXPECT_EQ(silent, !HasAudioDevice());
  if (silent) {
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_NE(notes_[0].find("playing silent"), std::string::npos) << notes_[0];
    EXPECT_EQ(made_.description.rfind("null (silent: ", 0), 0u) << made_.description;
  } else {
    EXPECT_TRUE(notes_.empty());
    EXPECT_EQ(made_.description, "system audio (GStreamer)");
  }
}

TEST_F(MakeOutputTest, AWavFileIsMadeAtOnceOrTheChoiceFails) {
  testing_support::TempFolder temp("quelvar-output");
  ASSERT_TRUE(temp.ok());
  const std::string wav = temp.path() + "out.wav";
  ASSERT_TRUE(Make({OutputChoice::Kind::kWav, wav}));
  EXPECT_NE(made_.output, nullptr);
  EXPECT_EQ(made_.description, "WAV file " + wav + " (GStreamer, real time)");
  // The file is opened and its 44-byte header written while the sink is made, before any track
  // plays.
  EXPECT_EQ(std::filesystem::file_size(wav), 44u) << "a WAV file of no samples";

  // The folder is missing, so opening the file fails and the system's reason reaches the note.
  // made_ still holds the first output, as a failed MakeOutput leaves it alone.
  const std::string nowhere = temp.path() + "no-such-folder/out.wav";
  EXPECT_FALSE(Make({OutputChoice::Kind::kWav, nowhere}));
  // notes_ is not cleared between the two calls, so a count of 1 also shows that the successful
  // one said nothing.
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_[0], nowhere + ": No such file or directory");
}

}  // namespace
}  // namespace host
