// No file stalls the player: with a 2 GB file of zeros named .mp3 playing
// (its tags take a worker minutes to look for) and a folder of 20,000 files
// loaded over the web, the real player keeps answering a client that asks
// for the current song every 100 ms, each answer within 50 ms, while the
// files are scanned and read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/loopback_client.h"
#include "testing/player_process.h"
#include "testing/temp_folder.h"

#include "tests/built_programs.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTimeoutMs = 5000;
constexpr std::uintmax_t kHugeBytes = 2ull << 30;
constexpr int kLibraryFiles = 20000;
constexpr int kPolls = 30;  // three seconds of asking every 100 ms
constexpr auto kPollEvery = 100ms;
constexpr auto kAnswerWithin = 50ms;

struct Answer {
  std::string bytes;
  Clock::duration took;
};

Answer Ask(int port, const std::string& target) {
  const Clock::time_point start = Clock::now();
  const int fd = testing_support::Connect(port, {.timeout_ms = kTimeoutMs});
  if (fd < 0) return {"", Clock::now() - start};
  std::string bytes =
      testing_support::ExchangeOn(fd, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
          .bytes;
  return {std::move(bytes), Clock::now() - start};
}

std::string XmlValue(const std::string& xml, const std::string& name) {
  const std::string open = "<" + name + ">";
  const std::size_t start = xml.find(open);
  if (start == std::string::npos) return "";
  const std::size_t end = xml.find("</" + name + ">", start);
  return xml.substr(start + open.size(), end - start - open.size());
}

TEST(PlayerStallTest, AHugeFileAndAHugeFolderNeverHoldUpTheAnswers) {
  testing_support::TempFolder temp{"quelvar-stall"};
  ASSERT_TRUE(temp.ok());
  const fs::path root = temp.path();
  for (const char* folder : {"plugins", "library", "cwd", "home"})
    fs::create_directories(root / folder);
  fs::copy_file(QUELVAR_PLUGIN_LIBRARY, root / "plugins" / "gen_quelvar.so");
  const int port = testing_support::FreePort();
  ASSERT_NE(port, 0);
  std::ofstream(root / "plugins" / "gen_quelvar.dat")
      << "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=" << port << "\n";
  // Sparse, as truncate makes it: 2 GB of zeros that take no disk.
  const fs::path huge = root / "huge.mp3";
  std::ofstream(huge).close();
  fs::resize_file(huge, kHugeBytes);
  for (int i = 0; i < kLibraryFiles; ++i) {
    std::ofstream(root / "library" / (std::to_string(100000 + i) + ".mp3")).close();
  }

  testing_support::PlayerProcess player(QUELVAR_PLAYER_BINARY, (root / "player.log").string());
  ASSERT_TRUE(
      player.Start({"--headless", "--output", "null", "--plugins", (root / "plugins").string()},
                   (root / "cwd").string(), {"HOME=" + (root / "home").string()}));
  const int first = player.ConnectWhenListening(port, kTimeoutMs);
  ASSERT_GE(first, 0) << player.Log();
  close(first);

  const std::vector<std::string> setup = {
      "/?action=load&type=song&filename=" + huge.string(),
      "/?action=play",
      "/?action=load&type=song&filename=" + (root / "library").string(),
  };
  std::vector<Clock::duration> took;
  for (const std::string& target : setup) {
    const Answer answer = Ask(port, target);
    ASSERT_EQ(answer.bytes.rfind("HTTP/1.1 200", 0), 0u) << target << ":\n" << answer.bytes;
    took.push_back(answer.took);
  }

  std::string last;
  for (int i = 0; i < kPolls; ++i) {
    const Clock::time_point next = Clock::now() + kPollEvery;
    const Answer answer = Ask(port, "/?action=current&output=xml");
    ASSERT_EQ(answer.bytes.rfind("HTTP/1.1 200", 0), 0u) << "poll " << i << ":\n" << answer.bytes;
    took.push_back(answer.took);
    last = answer.bytes;
    std::this_thread::sleep_until(next);
  }
  const Clock::duration slowest = *std::max_element(took.begin(), took.end());
  for (const Clock::duration& t : took)
    std::printf("%.1f ", std::chrono::duration<double, std::milli>(t).count());
  std::printf("\n");
  std::printf("slowest of %zu answers: %.1f ms\n", took.size(),
              std::chrono::duration<double, std::milli>(slowest).count());
  EXPECT_LT(slowest, kAnswerWithin);

  // The huge file plays on, still unread: empty tags, no length.
  EXPECT_EQ(XmlValue(last, "status"), "play") << last;
  EXPECT_EQ(XmlValue(last, "song_artist"), "") << last;
  // The folder's files came in while the answers went on.
  const Clock::time_point deadline = Clock::now() + 20s;
  std::string length;
  while ((length = XmlValue(Ask(port, "/?action=current&output=xml").bytes, "pl_length")) !=
             std::to_string(kLibraryFiles + 1) &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(length, std::to_string(kLibraryFiles + 1));

  // It stops at once although a worker is still in the huge file.
  const int status = player.Stop();
  ASSERT_NE(status, -1) << "the player did not stop on SIGTERM:\n" << player.Log();
  ASSERT_TRUE(WIFEXITED(status)) << player.Log();
  EXPECT_EQ(WEXITSTATUS(status), 0) << player.Log();
}

}  // namespace
