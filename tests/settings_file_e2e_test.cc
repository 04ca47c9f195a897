// The settings file against the real player, as a user's disk can be: a
// folder that became read-only, a full disk, a player killed in the middle
// of saving, and files in the settings file's place that are not settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_contents.h"
#include "testing/loopback_client.h"
#include "testing/player_process.h"
#include "testing/temp_folder.h"

#include "tests/built_programs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutMs = 5000;
constexpr const char* kChanged = "The Settings Have Successfully Been Changed";
constexpr const char* kNotSaved = "The Settings Could Not Be Saved";

std::string Get(int port, const std::string& target) {
  return testing_support::Exchange(port, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n",
                                   {.timeout_ms = kTimeoutMs})
      .bytes;
}

// Whether command id is enabled by the edit of pattern 0 (all are) or of
// pattern 1 (every other one, and settings, so that the next edit runs).
bool EnabledBy(int pattern, int id) { return pattern == 0 || id % 2 == 0 || id == 21; }

// An edit that sets every command flag and the time format: the time format
// is the pattern.
std::string Edit(int port, int pattern) {
  std::string edit = "/?action=settings&edit=Edit&nPortNum=" + std::to_string(port) +
                     "&nTimeFormat=" + std::to_string(pattern);
  for (int id = 0; id < 25; ++id) {
    edit += "&nCmd" + std::to_string(id) + (EnabledBy(pattern, id) ? "=enabled" : "=disabled");
  }
  return edit;
}

// The settings text that enables the plug-in on port.
std::string Enabled(int port) {
  return "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=" + std::to_string(port) + "\n";
}

class SettingsFileE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    fs::create_directories(plugins_);
    fs::create_directories(root_ / "cwd");
    fs::copy_file(QUELVAR_PLUGIN_LIBRARY, plugins_ / "gen_quelvar.so");
    port_ = testing_support::FreePort();
    ASSERT_NE(port_, 0);
  }

  fs::path SettingsPath() const { return plugins_ / "gen_quelvar.dat"; }
  bool Start() {
    return player_.Start({"--output", "null", "--plugins", plugins_.string()},
                         (root_ / "cwd").string());
  }
  // The temporary files of saves beside the settings file.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(plugins_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("gen_quelvar.dat.tmp-", 0) == 0) names.push_back(name);
    }
    return names;
  }

  testing_support::TempFolder temp_{"quelvar-settings-e2e"};
  fs::path root_ = temp_.path();
  fs::path plugins_ = root_ / "plugins";
  int port_ = 0;
  testing_support::PlayerProcess player_{QUELVAR_PLAYER_BINARY, (root_ / "player.log").string()};
};

// The plug-in's folder on a small file system of its own, in a mount
// namespace of the player's own (unshare), either made read-only or filled
// to the last block after the player's files are in: a web edit answers
// that it could not be saved, says why on standard error, and the old file
// is whole.
TEST_F(SettingsFileE2eTest, AReadOnlyFolderOrAFullDiskIsToldAndKeepsTheOldFile) {
  // A chroot or a container may refuse new user namespaces; then there is no
  // file system of our own to make read-only or full.
  if (std::system("/usr/bin/unshare -rm --propagation private true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "user and mount namespaces are not available here";
  }
  const std::string script = R"(set -e
mount -t tmpfs -o size=512k tmpfs "$1"
ln -s "$2" "$1/gen_quelvar.so"
cp "$3" "$1/gen_quelvar.dat"
case "$4" in
  readonly) mount -o remount,ro "$1" ;;
  full) dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null || true ;;
esac
set +e
"$5" --output null --plugins "$1" &
echo $! > "$6.pid"
wait $!
status=$?
cp "$1/gen_quelvar.dat" "$6.after"
ls -a "$1" > "$6.listing"
exit $status
)";
  for (const std::string kind : {"readonly", "full"}) {
    SCOPED_TRACE(kind);
    const fs::path mount_point = root_ / ("mnt-" + kind);
    const fs::path out = root_ / kind;
    fs::create_directories(mount_point);
    const std::string before = Enabled(port_) + "TIME_FORMAT=1\n";
    ASSERT_TRUE(testing_support::WriteFile(root_ / "before.dat", before));
    testing_support::PlayerProcess unshared{"/usr/bin/unshare", out.string() + ".log"};
    ASSERT_TRUE(
        unshared.Start({"-rm", "--propagation", "private", "sh", "-c", script, "sh",
                        mount_point.string(), QUELVAR_PLUGIN_LIBRARY,
                        (root_ / "before.dat").string(), kind, QUELVAR_PLAYER_BINARY, out.string()},
                       (root_ / "cwd").string()));
    const int fd = unshared.ConnectWhenListening(port_, kTimeoutMs);
    ASSERT_GE(fd, 0) << unshared.Log();
    const std::string answer =
        testing_support::ExchangeOn(
            fd, "GET " + Edit(port_, 0) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
            .bytes;
    EXPECT_NE(answer.find(kNotSaved), std::string::npos) << answer.substr(0, 400);
    // The changes apply while the player runs: the page shows the new time
    // format.
    EXPECT_NE(Get(port_, "/?action=settings&output=xml").find("<nTimeFormat>0</nTimeFormat>"),
              std::string::npos);

    const pid_t player = std::stoi(testing_support::ReadFile(out.string() + ".pid"));
    kill(player, SIGTERM);
    EXPECT_NE(unshared.Wait(), -1) << unshared.Log();
    EXPECT_EQ(testing_support::ReadFile(out.string() + ".after"), before);
    const std::string reason = kind == "readonly" ? "Read-only file system"
                                                  : "No space left on device";
    EXPECT_NE(unshared.Log().find("Quelvar: the settings could not be saved to " +
                                  (mount_point / "gen_quelvar.dat").string() + ": " + reason),
              std::string::npos)
        << unshared.Log();
    EXPECT_EQ(testing_support::ReadFile(out.string() + ".listing").find(".tmp-"),
              std::string::npos);
  }
}

// Killed at any moment of a run of edits, the player leaves a settings file
// that holds one edit whole (or none), never the flags of one and the format
// of another; whatever temporary file the kill left is gone once the player
// has started again.
TEST_F(SettingsFileE2eTest, KilledDuringEditsLeavesAWholeFileAndTheNextStartTidiesUp) {
  constexpr int kKills = 100;
  constexpr int kEditsPerRun = 6;
  ASSERT_TRUE(testing_support::WriteFile(SettingsPath(), Enabled(port_)));
  std::mt19937 random(20261224);
  int left_behind = 0;
  int saved = 0;  // kills after which the file held an edit
  for (int kill = 0; kill <= kKills; ++kill) {
    ASSERT_TRUE(Start());
    const int first = player_.ConnectWhenListening(port_, kTimeoutMs);
    ASSERT_GE(first, 0) << "start " << kill << ":\n" << player_.Log();
    close(first);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "start " << kill;
    if (kill == kKills) break;

    // Edits sent without waiting for their answers, and the kill after a
    // delay of up to about what they take.
    std::vector<int> clients;
    for (int edit = 0; edit < kEditsPerRun; ++edit) {
      const int fd = testing_support::Connect(port_, {.timeout_ms = kTimeoutMs});
      ASSERT_GE(fd, 0);
      testing_support::SendAll(
          fd, "GET " + Edit(port_, (kill + edit) % 2) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
      clients.push_back(fd);
    }
    if (kill % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
    } else {
      // Every other kill lands while a save's temporary file is there, if
      // the watch sees one in time: the worst moment for the file.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      while (Temporaries().empty() && std::chrono::steady_clock::now() < deadline) {
      }
    }
    player_.Kill();
    for (int fd : clients) close(fd);

    left_behind += !Temporaries().empty();
    auto keys = testing_support::SettingsByKey(testing_support::ReadFile(SettingsPath()));
    ASSERT_EQ(keys["PORT_NUMBER"], std::to_string(port_)) << "kill " << kill;
    if (keys.count("COMMAND_NUM") == 0) {  // no edit was saved yet
      EXPECT_EQ(keys.count("TIME_FORMAT"), 0u) << "kill " << kill;
      EXPECT_EQ(keys.count("COMMAND0_ACTIVE"), 0u) << "kill " << kill;
      continue;
    }
    const std::string pattern = keys["TIME_FORMAT"];
    ASSERT_TRUE(pattern == "0" || pattern == "1") << "kill " << kill << ": " << pattern;
    for (int id = 0; id < 25; ++id) {
      EXPECT_EQ(keys["COMMAND" + std::to_string(id) + "_ACTIVE"],
                EnabledBy(pattern == "1", id) ? "1" : "0")
          << "kill " << kill << ", command " << id << ", time format " << pattern;
    }
    saved += 1;
  }
  EXPECT_EQ(player_.Stop(), 0) << player_.Log();
  // Most kills must have come after an edit was saved, or the test shows
  // nothing about saves.
  EXPECT_GT(saved, kKills / 2);
  std::printf(
      "[ note ] %d of %d kills came after a save; %d left a temporary file for the next "
      "start\n",
      saved, kKills, left_behind);
}

// Files in the settings file's place that no settings file is: none is read
// past its bound, the player starts from the defaults, says why, stops on
// SIGTERM as usual, and leaves the file as it found it.
TEST_F(SettingsFileE2eTest, AHugeFileOrALinkToADeviceIsRefusedAndLeftAlone) {
  const std::string ten_mb = Enabled(port_) + std::string(10 << 20, ';');
  for (const std::string kind : {"a 10 MB file", "a link to /dev/zero"}) {
    SCOPED_TRACE(kind);
    fs::remove(SettingsPath());
    fs::remove(root_ / "player.log");  // the last run's
    if (kind == "a 10 MB file") {
      ASSERT_TRUE(testing_support::WriteFile(SettingsPath(), ten_mb));
    } else {
      fs::create_symlink("/dev/zero", SettingsPath());
    }
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Start());
    // Disabled, the default: nothing listens. The start is over once the
    // player has started its plug-in.
    while (player_.Log().find("quelvar-player: started") == std::string::npos &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(player_.Log().find("Quelvar: the settings file " + SettingsPath().string() +
                                 " was not read"),
              std::string::npos)
        << player_.Log();
    EXPECT_LT(testing_support::Connect(port_, {.timeout_ms = 200}), 0);
    const int status = player_.Stop();
    ASSERT_NE(status, -1) << "the player did not stop on SIGTERM:\n" << player_.Log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ":\n"
                                                               << player_.Log();
    if (kind == "a 10 MB file") {
      EXPECT_EQ(testing_support::ReadFile(SettingsPath()), ten_mb);
    } else {
      EXPECT_EQ(fs::read_symlink(SettingsPath()), "/dev/zero");
    }
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }
}

// A page format no choice has (a hand-edited file) is taken as HTML, the
// default, so requests that name no format still get pages.
TEST_F(SettingsFileE2eTest, AnUnknownPageFormatAnswersHtml) {
  ASSERT_TRUE(testing_support::WriteFile(SettingsPath(), Enabled(port_) + "OUTPUT_FORMAT=7\n"));
  ASSERT_TRUE(Start());
  const int fd = player_.ConnectWhenListening(port_, kTimeoutMs);
  ASSERT_GE(fd, 0) << player_.Log();
  close(fd);
  const std::string answer = Get(port_, "/?action=current");
  EXPECT_NE(answer.find("Content-Type: text/html"), std::string::npos) << answer.substr(0, 300);
  EXPECT_NE(answer.find("<html>"), std::string::npos) << answer.substr(0, 300);
  // A successful save says so, as before.
  EXPECT_NE(Get(port_, Edit(port_, 1)).find(kChanged), std::string::npos);
  EXPECT_EQ(player_.Stop(), 0) << player_.Log();
}

}  // namespace
