// The WAV file is whole after every append: sox reads what was appended so
// far, and the header counts only whole frames that are in the file.
#include "host/output/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/file_contents.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

// Reads from the highest byte down, shifting as it goes. The cast to unsigned char keeps bytes of
// 0x80 and above from being sign-extended into the result.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// What sox says of the file: "channels rate samples", or "" when it cannot
// read it.
std::string SoxInfo(const std::string& path) {
  // Three runs, since each prints one value on its own line; the newlines become spaces below.
  // Errors are discarded, so an unreadable file yields nothing.
  const std::string command = "sox --i -c '" + path + "' 2>/dev/null; sox --i -r '" + path +
                              "' 2>/dev/null; sox --i -s '" + path + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      out += line;
      if (!out.empty() && out.back() == '\n') out.back() = ' ';
    }
    pclose(pipe);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class WavWriterTest : public ::testing::Test {
 protected:
  std::string Path() const { return temp_.path() + "out.wav"; }
  testing_support::TempFolder temp_{"quelvar-wav"};
};

// The writer stays open throughout, so sox reads the file just as another program would in the
// middle of a track.
TEST_F(WavWriterTest, IsAReadableFileAfterOpenAndAfterEveryAppend) {
  WavWriter wav;
  ASSERT_TRUE(wav.Open(Path(), 44100, 2));
  EXPECT_EQ(SoxInfo(Path()), "2 44100 0");
  // 882 values make 441 stereo frames, or 1764 bytes an append.
  const std::vector<std::int16_t> frames(2 * 441, 1000);  // 10 ms of stereo
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(wav.Append(frames.data(), frames.size() * sizeof frames[0]));
    EXPECT_EQ(SoxInfo(Path()), "2 44100 " + std::to_string(441 * round)) << "round " << round;
  }
  const std::string bytes = testing_support::ReadFile(Path());
  // Three appends of 1764 bytes are 5292 of data, 5336 with the header; the RIFF size is then
  // 5328.
  ASSERT_EQ(bytes.size(), 44u + 3 * 441 * 4);
  EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(Le32(bytes, 40), 3u * 441 * 4);
}

// Stereo frames here are 4 bytes. With a limit of 6 and 12 bytes offered, 6 would fit, and cutting
// to whole frames keeps 4.
TEST_F(WavWriterTest, TakesWholeFramesOnlyAndStopsAtItsLimit) {
  const std::int16_t samples[6] = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    std::uint32_t max_data_bytes;
    std::size_t appended;
    std::uint32_t kept;
  };
  const Case cases[] = {
      {"a partial frame at the end is left out", WavWriter::kMaxDataBytes, 10, 8},
      {"less than a frame is nothing", WavWriter::kMaxDataBytes, 3, 0},
      {"the limit cuts at a whole frame", 6, 12, 4},
      {"a limit below one frame takes nothing", 3, 12, 0},
  };
  // Each case opens the same path again, which empties it, so the size read back is that case's
  // alone.
  for (const Case& c : cases) {
    WavWriter wav(c.max_data_bytes);
    ASSERT_TRUE(wav.Open(Path(), 8000, 2)) << c.what;
    // Leaving bytes out is not a failure: Append returns true even when it keeps nothing.
    EXPECT_TRUE(wav.Append(samples, c.appended)) << c.what;
    EXPECT_EQ(wav.data_bytes(), c.kept) << c.what;
    const std::string bytes = testing_support::ReadFile(Path());
    EXPECT_EQ(bytes.size(), 44u + c.kept) << c.what;
    EXPECT_EQ(Le32(bytes, 40), c.kept) << c.what;
  }
}

// After a failed Open the writer counts as closed, so Append refuses even a whole frame instead of
// writing to a bad descriptor.
TEST_F(WavWriterTest, ReportsAFileThatCannotBeMade) {
  WavWriter wav;
  EXPECT_FALSE(wav.Open(temp_.path() + "no-such-folder/out.wav", 44100, 2));
  EXPECT_FALSE(wav.is_open());
  const std::int16_t frame[2] = {0, 0};
  EXPECT_FALSE(wav.Append(frame, sizeof frame));
}

}  // namespace
}  // namespace host
