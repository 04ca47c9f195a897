// The real quelvar-player, started as its own process with the real plug-in:
// it serves HTTP on 127.0.0.1, stops cleanly on SIGTERM with status 0, and the
// plug-in's settings are saved by then; a library file it cannot use is said
// once and costs nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_contents.h"
#include "testing/loopback_client.h"
#include "testing/player_process.h"
#include "testing/scratch_file_system.h"
#include "testing/temp_folder.h"

#include "tests/built_programs.h"
#ifndef QUELVAR_STRACE
#error "QUELVAR_STRACE must name strace"
#endif

namespace fs = std::filesystem;

namespace {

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
    for (const char* folder : {"plugins", "music/sub", "home", "cwd"}) {
      fs::create_directories(root_ / folder);
    }
    fs::copy_file(QUELVAR_PLUGIN_LIBRARY, root_ / "plugins" / "gen_quelvar.so");
    std::ofstream(root_ / "music" / "sub" / "a.mp3") << "not really audio";
    std::ofstream(root_ / "music" / "b.mp3") << "not really audio";
  }

  // Starts the player in the empty folder cwd/, with HOME at the empty home/
  // (XDG_DATA_HOME empty, so the library is kept in HOME), the variables of
  // environment set too, and its output in player.log.
  void StartPlayer(const std::vector<std::string>& args,
                   std::vector<std::string> environment = {}) {
    environment.push_back("HOME=" + (root_ / "home").string());
    environment.push_back("XDG_DATA_HOME=");  // the library's default place, in HOME
    ASSERT_TRUE(player_.Start(args, (root_ / "cwd").string(), environment));
  }

  int ConnectWhenListening(int port) {
    return player_.ConnectWhenListening(port, kAnswerTimeoutSeconds * 1000);
  }
  int StopPlayer() { return player_.Stop(); }
  std::string Log() const { return player_.Log(); }

  void TearDown() override {
    if (tracer_ > 0) {  // a tracer still running after a failed check
      kill(tracer_, SIGKILL);
      waitpid(tracer_, nullptr, 0);
    }
  }

  fs::path SettingsPath() const { return root_ / "plugins" / "gen_quelvar.dat"; }

  // Writes a settings file that enables the plug-in on a free port (port_),
  // starts the player, silent, on music/ and returns a connection once it
  // listens, or -1 when it did not.
  // The options of more go before the folder.
  int StartServingPlayer(const std::vector<std::string>& more = {}) {
    port_ = testing_support::FreePort();
    if (port_ == 0) return -1;
    std::ofstream(SettingsPath()) << "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=" << port_ << "\n";
    // Silent, so that no sound library keeps a cache in HOME either.
    std::vector<std::string> args = {"--headless", "--output", "null", "--plugins",
                                     (root_ / "plugins").string()};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back((root_ / "music").string());
    StartPlayer(args);
    return ConnectWhenListening(port_);
  }

  // Attaches strace to the running player, writing the calls of the given
  // class (strace's -e trace=) to trace; true once it traces the player.
  bool TracePlayer(const std::string& calls, const std::string& trace) {
    const std::string pid = std::to_string(player_.pid());
    const std::string filter = "trace=" + calls;
    tracer_ = fork();
    if (tracer_ < 0) return false;
    if (tracer_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      execl(QUELVAR_STRACE, "strace", "-f", "-qq", "-e", filter.c_str(), "-o", trace.c_str(), "-p",
            pid.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string status = testing_support::ReadFile("/proc/" + pid + "/status");
      const std::size_t at = status.find("TracerPid:");
      if (at != std::string::npos && std::atoi(status.c_str() + at + 10) != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Waits for the tracer, which ends with the player.
  void WaitForTracer() {
    if (tracer_ <= 0) return;
    waitpid(tracer_, nullptr, 0);
    tracer_ = -1;
  }

  testing_support::TempFolder temp_{"quelvar-player"};
  fs::path root_ = temp_.path();
  testing_support::PlayerProcess player_{QUELVAR_PLAYER_BINARY, (root_ / "player.log").string()};
  pid_t tracer_ = -1;
  int port_ = 0;  // StartServingPlayer's
};

TEST_F(PlayerProcessTest, ServesStopsOnSigtermWithStatusZeroAndSavesTheSettings) {
  const int first = StartServingPlayer();
  ASSERT_GE(first, 0) << "the player did not listen on " << port_ << ":\n" << Log();
  // The folder was added recursively, sorted by path.
  const std::string playlist = Exchange(first, "/?action=playlist&output=xml&info=filename");
  EXPECT_EQ(playlist.rfind("HTTP/1.", 0), 0u) << playlist;
  const std::size_t b = playlist.find((root_ / "music" / "b.mp3").string());
  const std::size_t a = playlist.find((root_ / "music" / "sub" / "a.mp3").string());
  ASSERT_NE(b, std::string::npos) << playlist;
  ASSERT_NE(a, std::string::npos) << playlist;
  EXPECT_LT(b, a);
  // Something only a save at the stop can put in the file.
  const int second = Connect(port_);
  ASSERT_GE(second, 0);
  EXPECT_EQ(Exchange(second, "/?action=queue&pos=1").rfind("HTTP/1.", 0), 0u);

  const int status = StopPlayer();
  ASSERT_NE(status, -1) << "the player did not stop on SIGTERM:\n" << Log();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ":\n" << Log();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Log();

  auto keys = testing_support::SettingsByKey(testing_support::ReadFile(SettingsPath()));
  EXPECT_EQ(keys["QUEUE_LEN"], "1");
  EXPECT_EQ(keys["QUEUE0"], "1");
  EXPECT_EQ(keys["COMMAND_NUM"], "30");
  // The player itself wrote nothing in its folder, and in HOME only its
  // library (the folder given is a library folder), closed whole.
  EXPECT_TRUE(IsEmptyFolder(root_ / "cwd"));
  std::vector<std::string> in_home;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_ / "home")) {
    if (entry.is_directory()) continue;
    in_home.push_back(fs::relative(entry.path(), root_ / "home").string());
  }
  EXPECT_EQ(in_home, std::vector<std::string>{".local/share/quelvar-player/library.db"});
}

// How often text occurs in log.
int CountOf(const std::string& log, const std::string& text) {
  int count = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
    ++count;
  }
  return count;
}

// A library file the player cannot use (its disk read-only or full, or
// locked by another program longer than the player waits) is said once;
// the player serves its playlist and the commands all the same, answers the
// library's commands that it has none, and saves its settings at the stop.
// The disk is a small file system of the test's own, which needs root.
TEST_F(PlayerProcessTest, AnUnusableLibraryFileIsSaidOnceAndThePlayerGoesOn) {
  const fs::path data = root_ / "data";
  fs::create_directories(data);
  testing_support::ScratchFileSystem disk(data.string(), 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "mounting a file system of the test's own needs root";
  const std::string file = (data / "library.db").string();
  sqlite3* holder = nullptr;
  struct Case {
    const char* what;
    std::function<bool()> spoil, mend;
    const char* reason;
  };
  const Case cases[] = {
      {"read-only", [&] { return disk.SetReadOnly(true); }, [&] { return disk.SetReadOnly(false); },
       "the file cannot be written (Read-only file system)"},
      {"full", [&] { return disk.Fill((data / "filler").string()); },
       [&] { return fs::remove(data / "filler"); }, "database or disk is full"},
      {"locked by another program",
       [&] {
         return sqlite3_open(file.c_str(), &holder) == SQLITE_OK &&
                sqlite3_exec(holder,
                             "PRAGMA journal_mode = WAL; CREATE TABLE held(x); BEGIN EXCLUSIVE",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
       },
       [&] { return sqlite3_close(std::exchange(holder, nullptr)) == SQLITE_OK; },
       "database is locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.spoil());
    const int fd = StartServingPlayer({"--library", file});
    ASSERT_GE(fd, 0) << Log();
    const std::string said = "library " + file + ": " + c.reason +
                             "; the player goes on without a library until it is rebuilt\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CountOf(Log(), said) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(CountOf(Log(), said), 1) << Log();

    const std::string playlist = Exchange(fd, "/?action=playlist&output=xml&info=filename");
    EXPECT_NE(playlist.find((root_ / "music" / "b.mp3").string()), std::string::npos) << playlist;
    EXPECT_NE(playlist.find((root_ / "music" / "sub" / "a.mp3").string()), std::string::npos);
    EXPECT_EQ(Exchange(Connect(port_), "/?action=queue&pos=1").rfind("HTTP/1.", 0), 0u);
    EXPECT_NE(Exchange(Connect(port_), "/?action=search&q=b&output=xml")
                  .find("Music Library Not Available"),
              std::string::npos);
    const int status = StopPlayer();
    ASSERT_NE(status, -1) << Log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ":\n" << Log();
    auto keys = testing_support::SettingsByKey(testing_support::ReadFile(SettingsPath()));
    EXPECT_EQ(keys["QUEUE_LEN"], "1");
    EXPECT_EQ(CountOf(Log(), said), 1) << Log();

    ASSERT_TRUE(c.mend());
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file + suffix);
  }
}

// The player's resident memory now and at its peak, in kB, from /proc.
std::map<std::string, long> MemoryOf(pid_t pid) {
  std::map<std::string, long> kb;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  std::string unit;
  while (status >> key) {
    if (key == "VmRSS:" || key == "VmHWM:") {
      status >> value >> unit;
      kb[key] = value;
    }
  }
  return kb;
}

// What the player's memory allocator needs told so that resident memory
// shows what the player holds: AddressSanitizer keeps freed blocks aside
// (256 MB of them) to catch uses after free, which would count as held here.
std::vector<std::string> AllocatorEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
  const char* given = std::getenv("ASAN_OPTIONS");
  return {"ASAN_OPTIONS=" + std::string(given != nullptr ? given : "") + ":quarantine_size_mb=0"};
#else
  return {};
#endif
}

// Clients that ask for a large answer and never read it cost the player no
// more than the cap on held answers: 200 of them, each asking for a 6 MB
// page, raise its resident memory from what it was after one such page by
// less than the cap plus 64 MB, and other clients are served all the while.
// The rise, not the whole: a sanitized build starts from far more.
TEST_F(PlayerProcessTest, ClientsThatNeverReadKeepMemoryUnderTheCap) {
  constexpr int kStalled = 200;
  constexpr long kCapKb = 64 * 1024;  // server_limits::kMaxPendingAnswerBytes
  constexpr long kAllowanceKb = 64 * 1024;
  const int port = testing_support::FreePort();
  ASSERT_NE(port, 0);
  // A 6 MB stylesheet makes every HTML page 6 MB; XML pages carry none.
  const fs::path css = root_ / "plugins" / "big.css";
  {
    std::ofstream out(css);
    for (int i = 0; out.tellp() < 6 * 1024 * 1024; ++i) out << "p.rule" << i << " { margin: 0; }\n";
  }
  std::ofstream(root_ / "plugins" / "gen_quelvar.dat")
      << "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=" << port << "\nSTYLESHEET=" << css.string()
      << "\n";
  StartPlayer({"--plugins", (root_ / "plugins").string()}, AllocatorEnvironment());
  const int first = ConnectWhenListening(port);
  ASSERT_GE(first, 0) << "the player did not listen on " << port << ":\n" << Log();
  const std::string page = Exchange(first, "/?action=nosuch&output=html");
  ASSERT_GT(page.size(), 6u * 1024 * 1024) << page.substr(0, 300);
  const std::map<std::string, long> before = MemoryOf(player_.pid());
  ASSERT_GT(before.count("VmRSS:"), 0u);

  std::vector<int> stalled;
  int served = 0;
  for (int i = 0; i < kStalled; ++i) {
    const int fd = testing_support::Connect(port, {.timeout_ms = 5000, .receive_buffer = 4096});
    ASSERT_GE(fd, 0) << i;
    stalled.push_back(fd);
    ASSERT_TRUE(testing_support::SendAll(fd, "GET /?action=nosuch&output=html HTTP/1.1\r\n\r\n"));
    if (i % 20 == 19) {
      const int other = Connect(port);
      ASSERT_GE(other, 0);
      served += Exchange(other, "/?action=nosuch&output=xml")
                    .find("<info>Request Command Is Invalid</info>") != std::string::npos;
    }
  }
  // One more answer after the last stalled request: all of them are served.
  const int last = Connect(port);
  ASSERT_GE(last, 0);
  served += Exchange(last, "/?action=nosuch&output=xml")
                .find("<info>Request Command Is Invalid</info>") != std::string::npos;
  const std::map<std::string, long> memory = MemoryOf(player_.pid());
  EXPECT_EQ(served, kStalled / 20 + 1);
  ASSERT_GT(memory.count("VmHWM:"), 0u);
  EXPECT_LT(memory.at("VmHWM:") - before.at("VmRSS:"), kCapKb + kAllowanceKb)
      << "resident before " << before.at("VmRSS:") << " kB, at the peak " << memory.at("VmHWM:")
      << " kB, now " << memory.at("VmRSS:") << " kB";
  for (int fd : stalled) close(fd);
  const int status = StopPlayer();
  ASSERT_NE(status, -1) << Log();
}

// One web edit that changes many command flags replaces the settings file
// once, and the save at the stop, which has nothing new to write, not again.
TEST_F(PlayerProcessTest, OneSettingsEditReplacesTheSettingsFileOnce) {
  const int fd = StartServingPlayer();
  ASSERT_GE(fd, 0) << "the player did not listen on " << port_ << ":\n" << Log();
  const std::string trace = (root_ / "renames.txt").string();
  // Attaching to a process that is not one's child needs a right a container
  // may withhold; without it there is nothing to count.
  if (!TracePlayer("rename,renameat,renameat2", trace)) {
    GTEST_SKIP() << "strace could not attach to the player here";
  }
  std::string edit = "/?action=settings&edit=Edit&nPortNum=" + std::to_string(port_);
  for (int id = 0; id < 25; ++id) {
    edit += "&nCmd" + std::to_string(id) + (id % 2 == 0 ? "=enabled" : "=disabled");
  }
  EXPECT_NE(Exchange(fd, edit).find("The Settings Have Successfully Been Changed"),
            std::string::npos);
  const int status = StopPlayer();
  ASSERT_NE(status, -1) << "the player did not stop on SIGTERM:\n" << Log();
  WaitForTracer();

  int replacements = 0;
  std::istringstream lines(testing_support::ReadFile(trace));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("gen_quelvar.dat\"") != std::string::npos &&
        line.find(" = 0") != std::string::npos) {
      ++replacements;
    }
  }
  EXPECT_EQ(replacements, 1) << testing_support::ReadFile(trace);
  auto keys = testing_support::SettingsByKey(testing_support::ReadFile(SettingsPath()));
  EXPECT_EQ(keys["COMMAND0_ACTIVE"], "1");
  EXPECT_EQ(keys["COMMAND1_ACTIVE"], "0");
  EXPECT_EQ(keys["COMMAND21_ACTIVE"], "0");
}

}  // namespace

namespace {

// A load's answer shows what it loaded: a small playlist file is expanded
// in the moment the answer waits for it, so the answer's playlist length
// counts its entries and a play at one of them right after works. (A
// machine too busy to run the player's worker in that moment is let off
// twice: without the wait the answer never counts them.)
TEST_F(PlayerProcessTest, ALoadAnswerCountsWhatASmallPlaylistAdded) {
  std::ofstream(root_ / "music" / "three.m3u") << "sub/a.mp3\nb.mp3\nb.mp3\n";
  const int fd = StartServingPlayer();
  ASSERT_GE(fd, 0) << Log();
  close(fd);
  const std::string load =
      "/?action=load&type=playlist&output=xml&filename=" + (root_ / "music" / "three.m3u").string();
  std::string answer;
  for (int attempt = 0; attempt < 3; ++attempt) {
    answer = Exchange(Connect(port_), load);
    if (answer.find("<pl_length>3</pl_length>") != std::string::npos) break;
  }
  EXPECT_NE(answer.find("<pl_length>3</pl_length>"), std::string::npos) << answer;
  answer = Exchange(Connect(port_), "/?action=play&pos=2&output=xml");
  EXPECT_NE(answer.find("<pl_length>3</pl_length>"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("Outside of Playlist Range"), std::string::npos) << answer;
  ASSERT_EQ(WEXITSTATUS(StopPlayer()), 0) << Log();
}

}  // namespace
