// The real quelvar-player, started as its own process with the real plug-in:
// it serves HTTP on 127.0.0.1, stops cleanly on SIGTERM with status 0, and the
// plug-in's settings are saved by then.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_contents.h"
#include "testing/loopback_client.h"
#include "testing/temp_folder.h"

#ifndef QUELVAR_PLUGIN_LIBRARY
#error "QUELVAR_PLUGIN_LIBRARY must name the built gen_quelvar.so"
#endif
#ifndef QUELVAR_PLAYER_BINARY
#error "QUELVAR_PLAYER_BINARY must name the built quelvar-player"
#endif

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(10);
constexpr int kAnswerTimeoutSeconds = 5;

// A connected socket whose receives and sends wait at most
// kAnswerTimeoutSeconds each, or -1 while nothing listens.
int Connect(int port) {
  return testing_support::Connect(port, {.timeout_ms = kAnswerTimeoutSeconds * 1000});
}

// Sends one request on fd and reads the answer to the end (or the timeout);
// closes fd.
std::string Exchange(int fd, const std::string& target) {
  return testing_support::ExchangeOn(fd, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
      .bytes;
}

bool IsEmptyFolder(const fs::path& folder) {
  return fs::is_directory(folder) && fs::directory_iterator(folder) == fs::directory_iterator();
}

class PlayerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    root_ = temp_.path();
    for (const char* folder : {"plugins", "music/sub", "home", "cwd"}) {
      fs::create_directories(root_ / folder);
    }
    fs::copy_file(QUELVAR_PLUGIN_LIBRARY, root_ / "plugins" / "gen_quelvar.so");
    std::ofstream(root_ / "music" / "sub" / "a.mp3") << "not really audio";
    std::ofstream(root_ / "music" / "b.mp3") << "not really audio";
  }

  void TearDown() override {
    if (pid_ > 0) {  // a player still running after a failed check
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the player in the empty folder cwd/, with HOME at the empty home/
  // and its output in player.log.
  void StartPlayer(const std::vector<std::string>& args) {
    std::vector<std::string> arguments = {"quelvar-player"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : arguments) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"HOME=" + (root_ / "home").string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("HOME=", 0) != 0) environment.push_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string cwd = (root_ / "cwd").string();
    const std::string log = (root_ / "player.log").string();

    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || chdir(cwd.c_str()) != 0) _exit(127);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execve(QUELVAR_PLAYER_BINARY, argv.data(), envp.data());
      _exit(127);
    }
  }

  // A connection to the player once it listens; -1 if it did not in time or
  // exited first.
  int ConnectWhenListening(int port) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = Connect(port);
      if (fd >= 0) return fd;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Sends SIGTERM and waits for the exit; the wait status, or -1 when the
  // player did not stop in time.
  int StopPlayer() {
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  std::string Log() const { return testing_support::ReadFile(root_ / "player.log"); }

  testing_support::TempFolder temp_{"quelvar-player"};
  fs::path root_;  // temp_'s path
  pid_t pid_ = -1;
};

TEST_F(PlayerProcessTest, ServesStopsOnSigtermWithStatusZeroAndSavesTheSettings) {
  const int port = testing_support::FreePort();
  ASSERT_NE(port, 0);
  const fs::path settings = root_ / "plugins" / "gen_quelvar.dat";
  std::ofstream(settings) << "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=" << port << "\n";
  StartPlayer({"--plugins", (root_ / "plugins").string(), (root_ / "music").string()});

  const int first = ConnectWhenListening(port);
  ASSERT_GE(first, 0) << "the player did not listen on " << port << ":\n" << Log();
  // The folder was added recursively, sorted by path.
  const std::string playlist = Exchange(first, "/?action=playlist&output=xml&info=filename");
  EXPECT_EQ(playlist.rfind("HTTP/1.", 0), 0u) << playlist;
  const std::size_t b = playlist.find((root_ / "music" / "b.mp3").string());
  const std::size_t a = playlist.find((root_ / "music" / "sub" / "a.mp3").string());
  ASSERT_NE(b, std::string::npos) << playlist;
  ASSERT_NE(a, std::string::npos) << playlist;
  EXPECT_LT(b, a);
  // Something only a save at the stop can put in the file.
  const int second = Connect(port);
  ASSERT_GE(second, 0);
  EXPECT_EQ(Exchange(second, "/?action=queue&pos=1").rfind("HTTP/1.", 0), 0u);

  const int status = StopPlayer();
  ASSERT_NE(status, -1) << "the player did not stop on SIGTERM:\n" << Log();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ":\n" << Log();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Log();

  auto keys = testing_support::SettingsByKey(testing_support::ReadFile(settings));
  EXPECT_EQ(keys["QUEUE_LEN"], "1");
  EXPECT_EQ(keys["QUEUE0"], "1");
  EXPECT_EQ(keys["COMMAND_NUM"], "22");
  // The player itself wrote nothing: not in its folder, not in HOME.
  EXPECT_TRUE(IsEmptyFolder(root_ / "cwd"));
  EXPECT_TRUE(IsEmptyFolder(root_ / "home"));
}

}  // namespace
