// The player on the session bus: the real player and the real plug-in (the
// rig of testing/player_server.h) with the MPRIS service, on a private
// dbus-daemon of the test's own, driven and read with playerctl. Every
// method reaches the player (through the plug-in's hook, where the hook
// takes part), and every change made over the web shows in playerctl.
//
// The loop runs on the test thread while playerctl talks to it, so every
// playerctl is a child process waited for in bounded real time, and ended by
// its PID when it overstays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/mpris/mpris_service.h"
#include "testing/player_process.h"
#include "testing/player_server.h"
#include "testing/temp_folder.h"
#include "tests/built_programs.h"

namespace {

using e2e::PlayerServer;

constexpr auto kChildLimit = std::chrono::seconds(10);
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// A child process with its standard output in a pipe. Ended by PID, with
// SIGKILL, if still running when the object goes.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipe_fds[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(pipe_fds[1]);
    out_ = pipe_fds[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Takes what the child has written so far; true once it has exited.
  bool Poll() {
    char buffer[4096];
    ssize_t got;
    while ((got = read(out_, buffer, sizeof buffer)) > 0) output_.append(buffer, got);
    if (!exited_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    if (exited_) {
      while ((got = read(out_, buffer, sizeof buffer)) > 0) output_.append(buffer, got);
    }
    return exited_ || pid_ <= 0;
  }
  const std::string& output() const { return output_; }
  bool succeeded() const { return exited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = 0;
  bool exited_ = false;
  std::string output_;
};

// A dbus-daemon for this test alone; its address in DBUS_SESSION_BUS_ADDRESS
// while it runs, so the service and every playerctl find it.
class PrivateBus {
 public:
  PrivateBus() : daemon_({"dbus-daemon", "--session", "--nofork", "--print-address=1"}) {
    const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
    while (daemon_.output().find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline && !daemon_.Poll()) {
      usleep(10000);
    }
    const std::string& printed = daemon_.output();
    address_ = printed.substr(0, printed.find('\n'));
    if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~PrivateBus() { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
  bool ok() const { return !address_.empty(); }

 private:
  Child daemon_;
  std::string address_;
};

class MprisE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    ASSERT_TRUE(server.started);
    host::mpris::MprisOptions options;
    options.raise = [this] { ++raised; };
    // The cover of entry 3 only, as the art hook would find it.
    options.art_url = [](std::size_t entry) {
      return entry == 3 ? std::string("http://127.0.0.1:8000/art/3") : std::string();
    };
    options.note = [this](const std::string& text) { notes.push_back(text); };
    service = host::mpris::MprisService::Start(server.loop, server.main(), std::move(options));
    ASSERT_NE(service, nullptr) << (notes.empty() ? "" : notes.front());
  }
  void TearDown() override { service.reset(); }

  // Runs playerctl for the player with args, the loop serving meanwhile;
  // its output without the last newline.
  std::string Playerctl(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"playerctl", "--player=quelvar"};
    command.insert(command.end(), args.begin(), args.end());
    return Run(command);
  }
  // A call as a desktop makes it, with gdbus: method (interface.name) with
  // its arguments, at the player's object.
  std::string Call(const std::string& method, const std::vector<std::string>& args = {}) {
    std::vector<std::string> command = {"gdbus",
                                        "call",
                                        "--session",
                                        "--dest",
                                        host::mpris::kBusName,
                                        "--object-path",
                                        "/org/mpris/MediaPlayer2",
                                        "--method",
                                        method};
    command.insert(command.end(), args.begin(), args.end());
    return Run(command);
  }
  std::string Run(const std::vector<std::string>& command) {
    Child child(command);
    const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
    while (!child.Poll() && std::chrono::steady_clock::now() < deadline) server.loop.RunOnce(20);
    EXPECT_TRUE(child.succeeded()) << command[0] << " " << command[3] << " failed or overstayed";
    server.RunPending();
    std::string output = child.output();
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }
  std::string Status() { return Playerctl({"status"}); }
  std::string Metadata() {
    return Playerctl({"metadata", "--format",
                      "{{title}}|{{artist}}|{{album}}|{{mpris:length}}|{{mpris:trackid}}"});
  }
  std::int64_t ElapsedMs() const {
    return platform::SendMessage(server.main(), WM_USER, 0, IPC_GETOUTPUTTIME);
  }
  bool Toggle(LPARAM operation) const {
    return platform::SendMessage(server.main(), WM_USER, 0, operation) != 0;
  }

  PrivateBus bus;  // before the player, so its address is set when the service starts
  PlayerServer server;
  std::unique_ptr<host::mpris::MprisService> service;
  std::vector<std::string> notes;
  int raised = 0;
};

TEST_F(MprisE2eTest, EveryMethodReachesThePlayer) {
  server.GetPage("play&pos=1");
  struct Step {
    std::vector<std::string> command;
    int status;    // IPC_ISPLAYING afterwards
    int position;  // the current entry afterwards
  };
  const Step steps[] = {
      {{"pause"}, 3, 1},      {{"pause"}, 3, 1},      {{"play"}, 1, 1},
      {{"play-pause"}, 3, 1}, {{"play-pause"}, 1, 1}, {{"next"}, 1, 2},
      {{"previous"}, 1, 1},   {{"stop"}, 0, 1},       {{"play-pause"}, 1, 1},
  };
  for (const Step& step : steps) {
    Playerctl(step.command);
    EXPECT_EQ(server.Status(), step.status) << step.command.front();
    EXPECT_EQ(server.Position(), step.position) << step.command.front();
  }

  // Seek (relative) and SetPosition (absolute), in seconds for playerctl.
  Playerctl({"position", "1.5"});
  EXPECT_EQ(ElapsedMs(), 1500);
  Playerctl({"position", "0.25-"});
  EXPECT_EQ(ElapsedMs(), 1250);
  // Seeking past the end goes on to the next entry.
  Playerctl({"position", "5+"});
  EXPECT_EQ(server.Position(), 2);

  Playerctl({"volume", "0.5"});
  EXPECT_EQ(server.Volume(), 128);
  EXPECT_EQ(Playerctl({"volume"}), "0.501961");
  Playerctl({"shuffle", "On"});
  EXPECT_TRUE(Toggle(IPC_GET_SHUFFLE));
  Playerctl({"loop", "Playlist"});
  EXPECT_TRUE(Toggle(IPC_GET_REPEAT));
  Playerctl({"loop", "None"});
  EXPECT_FALSE(Toggle(IPC_GET_REPEAT));

  // OpenUri adds the file and plays it.
  Playerctl({"open", "file://" + server.music + "song07.flac"});
  EXPECT_EQ(server.Length(), 11);
  EXPECT_EQ(server.Position(), 10);
  EXPECT_EQ(server.Status(), 1);
}

TEST_F(MprisE2eTest, NextGoesThroughThePluginsTrackAdvance) {
  server.GetPage("queue&pos=6");
  server.GetPage("play&pos=0");
  Playerctl({"next"});
  EXPECT_EQ(server.Position(), 6);
  EXPECT_EQ(server.state.lists.songQueue.Size(), 0u);
}

TEST_F(MprisE2eTest, WebChangesShowInStatusAndMetadata) {
  EXPECT_EQ(Status(), "Stopped");
  server.GetPage("play&pos=3");
  EXPECT_EQ(Status(), "Playing");
  EXPECT_EQ(Metadata(), "Title 3|Artist 3|Album 3|2000000|'/org/quelvar/track/3'");
  EXPECT_EQ(Playerctl({"metadata", "--format", "{{mpris:artUrl}}"}), "http://127.0.0.1:8000/art/3");
  server.GetPage("pause");
  EXPECT_EQ(Status(), "Paused");
  server.GetPage("next");
  EXPECT_EQ(Metadata(), "Title 4|Artist 4|Album 4|2000000|'/org/quelvar/track/4'");
  EXPECT_EQ(Playerctl({"metadata", "--format", "{{mpris:artUrl}}"}), "") << "no cover: no key";
  server.GetPage("stop");
  EXPECT_EQ(Status(), "Stopped");
  server.GetPage("volume&pos=100");
  EXPECT_EQ(Playerctl({"volume"}), "0.980392");  // 250 of 255
  server.GetPage("shuffle");
  EXPECT_EQ(Playerctl({"shuffle"}), "On");
  server.GetPage("repeat");
  EXPECT_EQ(Playerctl({"loop"}), "Playlist");
  // playerctl shows no metadata for no track; the property says so.
  server.GetPage("clear_playlist");
  EXPECT_EQ(Call("org.freedesktop.DBus.Properties.Get", {kPlayerInterface, "Metadata"}),
            "(<{'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>}>,)");
}

// What a desktop's media controls rely on: a change announced, not only
// there when asked. playerctl --follow prints the status at once, then each
// change as PropertiesChanged brings it.
TEST_F(MprisE2eTest, ChangesAreAnnouncedAsTheyHappen) {
  Child follower({"playerctl", "--player=quelvar", "--follow", "status"});
  const auto wait_for = [&](const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
    while (follower.output().find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline && !follower.Poll()) {
      server.loop.RunOnce(20);
    }
    return follower.output().find(text) != std::string::npos;
  };
  ASSERT_TRUE(wait_for("Stopped\n"));
  server.GetPage("play&pos=2");
  EXPECT_TRUE(wait_for("Stopped\nPlaying\n"));
  server.GetPage("pause");
  EXPECT_TRUE(wait_for("Stopped\nPlaying\nPaused\n"));
  // The end of a track, with the plug-in's track advance: playing again.
  server.GetPage("pause");
  server.AdvanceClock(PlayerServer::kSongMs + 10);
  EXPECT_EQ(server.Position(), 3);
  EXPECT_TRUE(wait_for("Stopped\nPlaying\nPaused\nPlaying\n"));
}

TEST_F(MprisE2eTest, RaiseAndQuit) {
  EXPECT_EQ(Playerctl({"metadata", "--format", "{{playerName}}"}), "quelvar");
  // playerctl has no raise; gdbus calls it as a desktop would.
  Call("org.mpris.MediaPlayer2.Raise");
  EXPECT_EQ(raised, 1);
}

// The player program itself: on the bus while it runs, and ended by Quit as
// by any other way of closing it; without a bus it says so once and goes on.
class MprisProgramTest : public ::testing::Test {
 protected:
  // Runs command until it exits or the time is up; true when it succeeded.
  static bool RunQuietly(const std::vector<std::string>& command) {
    Child child(command);
    const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
    while (!child.Poll() && std::chrono::steady_clock::now() < deadline) usleep(20000);
    return child.succeeded();
  }
  bool StartPlayer(const std::vector<std::string>& environment = {}) {
    return player.Start({"--headless", "--output", "null", "--plugins", folder.path()},
                        folder.path(), environment);
  }

  testing_support::TempFolder folder{"quelvar-mpris"};
  testing_support::PlayerProcess player{QUELVAR_PLAYER_BINARY, folder.path() + "player.log"};
};

TEST_F(MprisProgramTest, ThePlayerIsOnTheBusUntilQuitEndsIt) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  ASSERT_TRUE(StartPlayer());
  const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
  bool listed = false;
  while (!listed && std::chrono::steady_clock::now() < deadline) {
    listed = RunQuietly({"playerctl", "--player=quelvar", "status"});
    if (!listed) usleep(50000);
  }
  ASSERT_TRUE(listed) << player.Log();
  EXPECT_TRUE(
      RunQuietly({"gdbus", "call", "--session", "--dest", host::mpris::kBusName, "--object-path",
                  "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Quit"}));
  const int status = player.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << player.Log();
}

TEST_F(MprisProgramTest, WithoutABusThePlayerSaysSoOnceAndGoesOn) {
  ASSERT_TRUE(StartPlayer({"DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=" + folder.path()}));
  // Still running a moment later, and stopping cleanly.
  usleep(300000);
  const int status = player.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << player.Log();
  const std::string log = player.Log();
  const std::size_t first = log.find("no session bus");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("no session bus", first + 1), std::string::npos) << log;
}

}  // namespace
