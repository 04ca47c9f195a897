// The plug-in's entry and lifecycle, through the real gen_quelvar.so loaded
// with dlopen the way the player loads it. Each test copies the library into a
// folder of its own, so the settings file lands there.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "sdk/player_operations.h"
#include "sdk/plugin_abi.h"
#include "testing/fake_player.h"
#include "testing/file_contents.h"
#include "testing/loop_exchange.h"
#include "testing/loopback_client.h"
#include "testing/open_sockets.h"
#include "testing/temp_folder.h"

#include "tests/built_programs.h"

namespace fs = std::filesystem;

// The plug-in changes the player's window procedure through the platform
// library. This test binary provides platform::SetWindowProc itself, exported
// so that the dlopen'ed plug-in binds to it too, and forwards every call to
// the platform library's. A test can so look at the disk at the very moment a
// procedure is put back.
namespace {
std::function<void(HWND, WNDPROC)>* g_on_set_window_proc = nullptr;
}  // namespace

namespace platform {
__attribute__((visibility("default"))) WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  using Fn = WNDPROC (*)(HWND, WNDPROC);
  static const Fn real =
      reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "_ZN8platform13SetWindowProcEP6WindowPFlS1_jmlE"));
  if (real == nullptr) {
    std::fprintf(stderr, "lifecycle_test: platform::SetWindowProc not found\n");
    std::abort();
  }
  if (g_on_set_window_proc != nullptr) (*g_on_set_window_proc)(hwnd, proc);
  return real(hwnd, proc);
}
}  // namespace platform

namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(5);
constexpr int kPlaylistLength = 10;
const char* const kSongs[kPlaylistLength] = {
    "/music/song0.mp3", "/music/song1.mp3", "/music/song2.mp3", "/music/song3.mp3",
    "/music/song4.mp3", "/music/song5.mp3", "/music/song6.mp3", "/music/song7.mp3",
    "/music/song8.mp3", "/music/song9.mp3",
};

// Another plug-in that hooks the player's window after ours.
LRESULT OtherHookProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool IsLoaded(const fs::path& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

using testing_support::Accepts;
using testing_support::OpenSockets;

struct Box {
  HWND owner;
  std::string text;
  std::string caption;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    folder_ = temp_.path();
    library_ = folder_ / "gen_quelvar.so";
    fs::copy_file(QUELVAR_PLUGIN_LIBRARY, library_);
    previous_handler_ = platform::SetMessageBoxHandler(
        [this](HWND owner, const char* text, const char* caption, unsigned) {
          boxes_.push_back({owner, text, caption});
          return platform::IDOK;
        });
    // The player: a ten-song playlist.
    player_ = std::make_unique<testing_support::FakePlayer>();
    player_->SetFiles({std::begin(kSongs), std::end(kSongs)});
    player_procedure_ = platform::GetWindowProc(window());
    Load();
  }

  void TearDown() override {
    if (record_ != nullptr && running_) Quit();
    Unload();
    platform::SetMessageBoxHandler(previous_handler_);
    player_.reset();
    g_on_set_window_proc = nullptr;
  }

  void Load() {
    handle_ = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    auto get =
        reinterpret_cast<GetGeneralPurposePluginFn>(dlsym(handle_, kGeneralPurposePluginExport));
    ASSERT_NE(get, nullptr);
    record_ = get();
    ASSERT_NE(record_, nullptr);
  }

  // dlclose, and check that the library really went: a plug-in that cannot
  // be unloaded would keep its state across a "restart".
  void Unload() {
    if (handle_ == nullptr) return;
    dlclose(handle_);
    handle_ = nullptr;
    record_ = nullptr;
    EXPECT_FALSE(IsLoaded(library_)) << "gen_quelvar.so stayed loaded after dlclose";
  }

  int Init() {
    record_->hwndParent = window();
    record_->hDllInstance = handle_;
    running_ = true;
    return record_->init();
  }

  void Quit() {
    running_ = false;
    record_->quit();
  }

  fs::path SettingsPath() const { return folder_ / "gen_quelvar.dat"; }
  void WriteSettings(const std::string& keys) {
    std::ofstream(SettingsPath()) << "[Winamp Quelvar]\n" << keys;
  }
  std::map<std::string, std::string> Settings() const {
    return testing_support::SettingsByKey(testing_support::ReadFile(SettingsPath()));
  }

  // One HTTP request from 127.0.0.1; the loop runs meanwhile, since the
  // plug-in serves on this thread. The answer as far as it came.
  std::string Get(int port, const std::string& target) {
    const int fd = testing_support::Connect(port);
    if (fd < 0) {
      ADD_FAILURE() << "nothing listens on port " << port;
      return std::string();
    }
    return testing_support::GetTurningLoop(loop_, fd, target, kAnswerTimeout);
  }

  platform::MessageLoop loop_;
  testing_support::TempFolder temp_{"quelvar-lifecycle"};
  fs::path folder_;  // temp_'s path
  fs::path library_;
  void* handle_ = nullptr;
  winampGeneralPurposePlugin* record_ = nullptr;
  bool running_ = false;
  HWND window() const { return player_->main(); }

  std::unique_ptr<testing_support::FakePlayer> player_;
  WNDPROC player_procedure_ = nullptr;  // the player's own, before any hook
  std::vector<Box> boxes_;
  platform::MessageBoxHandler previous_handler_;
};

TEST_F(LifecycleTest, ExportReturnsTheSameRecordEveryTime) {
  auto get =
      reinterpret_cast<GetGeneralPurposePluginFn>(dlsym(handle_, kGeneralPurposePluginExport));
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get(), record_);
  EXPECT_EQ(get(), get());
  EXPECT_EQ(record_->version, GPPHDR_VER);
  EXPECT_STREQ(record_->description, "Winamp Quelvar v0.70");
  EXPECT_NE(record_->init, nullptr);
  EXPECT_NE(record_->config, nullptr);
  EXPECT_NE(record_->quit, nullptr);
}

TEST_F(LifecycleTest, TheExportIsTheLibrarysOnlyOwnSymbol) {
  const std::string command = std::string("nm -D --defined-only ") + library_.string();
  FILE* nm = popen(command.c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::vector<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.push_back(name);
  }
  ASSERT_EQ(pclose(nm), 0) << command;
  EXPECT_EQ(names, std::vector<std::string>{kGeneralPurposePluginExport});
}

TEST_F(LifecycleTest, FirstStartWithoutSettingsFileHooksButDoesNotListen) {
  ASSERT_FALSE(fs::exists(SettingsPath()));
  const std::set<std::string> sockets_before = OpenSockets();

  EXPECT_EQ(Init(), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(OpenSockets(), sockets_before) << "init opened a socket while disabled";
  EXPECT_NE(platform::GetWindowProc(window()), player_procedure_) << "no hook installed";
  // Disabled, the hook hands every message on to the player.
  const int calls = player_->messages;
  EXPECT_EQ(platform::SendMessage(window(), WM_USER, 0, IPC_GETLISTLENGTH), kPlaylistLength);
  EXPECT_EQ(player_->messages, calls + 1);

  Quit();
  EXPECT_EQ(platform::GetWindowProc(window()), player_procedure_);
  const auto keys = Settings();
  EXPECT_EQ(keys.count("ENABLED") ? keys.at("ENABLED") : "(missing)", "0");
  EXPECT_EQ(keys.count("COMMAND_NUM") ? keys.at("COMMAND_NUM") : "(missing)", "30");
}

TEST_F(LifecycleTest, QuitWithoutInitWritesNothing) {
  // Before init the settings folder is not known; a save then would land in
  // whatever folder the player happens to run in.
  const fs::path cwd = folder_ / "cwd";
  fs::create_directory(cwd);
  const fs::path previous = fs::current_path();
  fs::current_path(cwd);
  record_->quit();
  fs::current_path(previous);
  EXPECT_FALSE(fs::exists(SettingsPath()));
  EXPECT_TRUE(fs::is_empty(cwd));
  EXPECT_EQ(platform::GetWindowProc(window()), player_procedure_);
}

TEST_F(LifecycleTest, PortTakenShowsBindingErrorAndLeavesTheWindowAlone) {
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = testing_support::LoopbackAddress(0);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  WriteSettings("ENABLED=1\nPORT_NUMBER=" + std::to_string(port) + "\n");
  const std::set<std::string> sockets_before = OpenSockets();

  EXPECT_EQ(Init(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Socket Binding Error!");
  EXPECT_EQ(boxes_[0].caption, "ERROR");
  EXPECT_EQ(boxes_[0].owner, window());
  EXPECT_EQ(platform::GetWindowProc(window()), player_procedure_);
  EXPECT_EQ(OpenSockets(), sockets_before) << "the failed attempt left a socket open";

  // Whoever hooks the window after the failed start keeps its hook: quit has
  // nothing of ours to take back.
  platform::SetWindowProc(window(), OtherHookProc);
  Quit();
  EXPECT_EQ(platform::GetWindowProc(window()), &OtherHookProc);
  EXPECT_EQ(Settings()["COMMAND_NUM"], "30") << "quit did not save";
  close(holder);
}

TEST_F(LifecycleTest, QuitWritesTheSettingsBeforeTheWindowProcedureIsRestored) {
  ASSERT_EQ(Init(), 0);
  ASSERT_NE(platform::GetWindowProc(window()), player_procedure_);
  ASSERT_FALSE(fs::exists(SettingsPath()));

  bool restored = false;
  std::map<std::string, std::string> on_disk_at_restore;
  std::function<void(HWND, WNDPROC)> watch = [&](HWND hwnd, WNDPROC proc) {
    if (hwnd != window() || proc != player_procedure_) return;
    restored = true;
    on_disk_at_restore = Settings();
  };
  g_on_set_window_proc = &watch;
  Quit();
  g_on_set_window_proc = nullptr;

  ASSERT_TRUE(restored) << "quit did not put the player's procedure back";
  EXPECT_EQ(platform::GetWindowProc(window()), player_procedure_);
  // The whole file was on disk then: the last group's last key included.
  EXPECT_EQ(on_disk_at_restore["COMMAND_NUM"], "30");
  EXPECT_EQ(on_disk_at_restore.count("EXTENDED_FORMAT"), 1u);
}

TEST_F(LifecycleTest, QueueBlockListAndLoginsSurviveARestart) {
  const int port = testing_support::FreePort();
  ASSERT_NE(port, 0);
  WriteSettings("ENABLED=1\nPORT_NUMBER=" + std::to_string(port) +
                "\nREQUIRE_LOGIN=1\nPASSWORD=restart-secret\n"
                "PERMANENT_BLOCK_LIST=1\nSAVE_LOGIN=1\n");

  // First run: log in, queue 7 then 3, block the songs at 5 and 2.
  ASSERT_EQ(Init(), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_NE(Get(port, "/?action=show_queue").find("Log In Is Required Prior to Requests"),
            std::string::npos);
  EXPECT_NE(Get(port, "/?action=connect&username=admin&password=restart-secret")
                .find("User Name and Password Accepted"),
            std::string::npos);
  for (const char* target : {"/?action=queue&pos=7", "/?action=queue&pos=3", "/?action=block&pos=5",
                             "/?action=block&pos=2"}) {
    const std::string answer = Get(port, target);
    EXPECT_EQ(answer.rfind("HTTP/1.", 0), 0u) << target << ": " << answer;
    EXPECT_EQ(answer.find("Log In Is Required"), std::string::npos) << target;
  }
  Quit();
  EXPECT_FALSE(Accepts(port)) << "quit left the listener open";
  Unload();

  // Second run of a freshly loaded library.
  Load();
  ASSERT_EQ(Init(), 0);
  const std::string queue = Get(port, "/?action=show_queue&output=xml&info=filename");
  EXPECT_EQ(queue.find("Log In Is Required"), std::string::npos) << "the login was forgotten";
  const std::size_t seven = queue.find(kSongs[7]);
  const std::size_t three = queue.find(kSongs[3]);
  ASSERT_NE(seven, std::string::npos) << queue;
  ASSERT_NE(three, std::string::npos) << queue;
  EXPECT_LT(seven, three) << "queue order lost";
  const std::string blocked = Get(port, "/?action=show_block&output=xml&info=filename");
  EXPECT_NE(blocked.find(kSongs[2]), std::string::npos) << blocked;
  EXPECT_NE(blocked.find(kSongs[5]), std::string::npos) << blocked;
  Quit();

  // Saved once more, neither lost nor doubled.
  auto keys = Settings();
  EXPECT_EQ(keys["QUEUE_LEN"], "2");
  EXPECT_EQ(keys["QUEUE0"], "7");
  EXPECT_EQ(keys["QUEUE1"], "3");
  EXPECT_EQ(keys["BLOCK_LEN"], "2");
  EXPECT_EQ(keys["BLOCK0"], kSongs[2]);
  EXPECT_EQ(keys["BLOCK1"], kSongs[5]);
  EXPECT_EQ(keys["USER_LEN"], "1");
  EXPECT_EQ(keys["USER0"], "127.0.0.1");
}

// Started again after a quit without being unloaded in between, as the
// entries allow: the lists come back as the file has them, not twice.
TEST_F(LifecycleTest, InitAfterQuitLoadsTheListsOnce) {
  WriteSettings("QUEUE_LEN=2\nQUEUE0=7\nQUEUE1=3\n");
  ASSERT_EQ(Init(), 0);
  Quit();
  ASSERT_EQ(Init(), 0);
  Quit();
  auto keys = Settings();
  EXPECT_EQ(keys["QUEUE_LEN"], "2");
  EXPECT_EQ(keys.count("QUEUE2"), 0u);
}

}  // namespace
