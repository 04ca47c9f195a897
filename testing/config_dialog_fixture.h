// The configuration dialog of the real gen_quelvar.so, loaded with dlopen the
// way the player loads it, from a folder of the test's own (so the settings
// file lands there), and driven through the platform's dialog driver: the
// clicks and keys a person would make, with no display.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_input.h"
#include "platform/message_box.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "plugin/dialog/dialog_ids.h"
#include "sdk/plugin_abi.h"
#include "testing/fake_player.h"
#include "testing/file_contents.h"
#include "testing/loop_exchange.h"
#include "testing/loopback_client.h"
#include "testing/open_sockets.h"
#include "testing/temp_folder.h"

#include "tests/built_programs.h"

namespace config_dialog_test {

namespace fs = std::filesystem;
namespace ids = dialog_ids;
namespace input = platform::input;

// The open dialog as a test sees it.
struct Dialog {
  HWND frame = nullptr;

  HWND Tab() const { return platform::GetDlgItem(frame, ids::kTabs); }
  // The pages in tab order: the frame's child dialogs.
  std::vector<HWND> Pages() const {
    std::vector<HWND> pages;
    for (HWND child : platform::GetChildren(frame)) {
      if (platform::IsDialogWindow(child)) pages.push_back(child);
    }
    return pages;
  }
  // A control of a page, found by its id among all pages.
  HWND Item(int id) const {
    for (HWND page : Pages()) {
      if (HWND item = platform::GetDlgItem(page, id)) return item;
    }
    return platform::GetDlgItem(frame, id);
  }
  std::string Text(int id) const { return platform::GetWindowText(Item(id)); }
  bool Visible(int id) const { return platform::IsWindowVisible(Item(id)); }
  bool ReadOnly(int id) const {
    return (platform::GetWindowStyle(Item(id)) & platform::ES_READONLY) != 0;
  }
  bool Checked(int id) const {
    return platform::SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  LRESULT Selection(int id) const { return platform::SendMessage(Item(id), CB_GETCURSEL, 0, 0); }
  // The rows of a list box, top to bottom.
  std::vector<std::string> Rows(int id) const {
    std::vector<std::string> rows;
    HWND list = Item(id);
    const LRESULT n = platform::SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      std::string row(static_cast<std::size_t>(platform::SendMessage(list, LB_GETTEXTLEN, i, 0)),
                      '\0');
      platform::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
      rows.push_back(row);
    }
    return rows;
  }
  // The index of the one page shown, or -1 when none or several are.
  int ShownPage() const {
    int shown = -1;
    const std::vector<HWND> pages = Pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!platform::IsWindowVisible(pages[i])) continue;
      if (shown != -1) return -1;
      shown = static_cast<int>(i);
    }
    return shown;
  }

  // What a person does.
  bool Click(int id) const { return input::Click(Item(id)); }
  bool SelectTab(int index) const { return input::SelectTab(Tab(), index); }
  bool Pick(int id, const char* row) const { return input::PickEntry(Item(id), row); }
  bool Replace(int id, const char* text) const { return input::ReplaceText(Item(id), text); }
  bool Type(int id, const char* text) const { return input::Type(Item(id), text); }
  void Save() const { input::Click(Item(ids::kSave)); }
  void Cancel() const { input::Click(Item(ids::kCancel)); }
};

using testing_support::Accepts;
using testing_support::OpenSockets;

class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    folder_ = temp_.path();
    library_ = folder_ / "gen_quelvar.so";
    fs::copy_file(QUELVAR_PLUGIN_LIBRARY, library_);
    previous_handler_ = platform::SetMessageBoxHandler(
        [this](HWND, const char* text, const char* caption, unsigned) {
          boxes_.push_back(std::string(caption) + ": " + text);
          return platform::IDOK;
        });
    // The player: an empty playlist.
    player_ = std::make_unique<testing_support::FakePlayer>();
    handle_ = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    auto get =
        reinterpret_cast<GetGeneralPurposePluginFn>(dlsym(handle_, kGeneralPurposePluginExport));
    ASSERT_NE(get, nullptr);
    record_ = get();
    bitmaps_before_ = platform::LiveBitmapCount();
  }

  void TearDown() override {
    platform::SetDialogDriver(platform::DialogDriver());
    if (running_) record_->quit();
    if (handle_ != nullptr) dlclose(handle_);
    platform::SetMessageBoxHandler(previous_handler_);
    player_.reset();
  }

  // Writes the settings file and starts the plug-in.
  void Start(const std::string& keys) {
    std::ofstream(SettingsPath()) << "[Winamp Quelvar]\n" << keys;
    Init();
  }
  // Starts the plug-in with the settings file as it is.
  void Init() {
    record_->hwndParent = player_->main();
    record_->hDllInstance = handle_;
    ASSERT_EQ(record_->init(), 0) << "boxes: " << (boxes_.empty() ? "" : boxes_[0]);
    running_ = true;
  }
  void Quit() {
    running_ = false;
    record_->quit();
  }

  // Opens the dialog through the plug-in's config entry and lets act work on
  // it; act ends it (Save or Cancel). A dialog act leaves open fails the test
  // and is cancelled. on_help, when given, meets the help box.
  void Configure(const std::function<void(const Dialog&)>& act,
                 const std::function<void(HWND)>& on_help = nullptr) {
    bool acted = false;
    platform::SetDialogDriver([&](HWND dialog) {
      if (platform::GetWindowText(dialog) == "Extended Format: Help") {
        if (on_help) {
          on_help(dialog);
        } else {
          input::PressKey(dialog, input::Key::kEscape);
        }
        return;
      }
      acted = true;
      const Dialog d{dialog};
      act(d);
      if (!platform::ModalDialogs().empty() && platform::ModalDialogs().front() == dialog &&
          platform::IsWindowVisible(dialog)) {
        ADD_FAILURE() << "the test left the dialog open";
        d.Cancel();
      }
    });
    record_->config();
    platform::SetDialogDriver(platform::DialogDriver());
    EXPECT_TRUE(acted) << "no dialog came up";
    EXPECT_TRUE(platform::ModalDialogs().empty());
    EXPECT_EQ(platform::LiveBitmapCount(), bitmaps_before_) << "the banner was not freed";
  }

  fs::path SettingsPath() const { return folder_ / "gen_quelvar.dat"; }
  std::map<std::string, std::string> Settings() const {
    return testing_support::SettingsByKey(testing_support::ReadFile(SettingsPath()));
  }
  std::string Key(const std::string& key) const {
    const auto keys = Settings();
    const auto it = keys.find(key);
    return it == keys.end() ? "(missing)" : it->second;
  }

  // One HTTP request from 127.0.0.1 while this thread's loop runs (the
  // plug-in serves on it, inside the dialog's run when one is open).
  std::string Get(int port, const std::string& target) {
    const int fd = testing_support::Connect(port);
    if (fd < 0) return "(refused)";
    return testing_support::GetTurningLoop(loop_, fd, target, std::chrono::seconds(5));
  }

  platform::MessageLoop loop_;
  testing_support::TempFolder temp_{"quelvar-dialog"};
  fs::path folder_;
  fs::path library_;
  void* handle_ = nullptr;
  winampGeneralPurposePlugin* record_ = nullptr;
  bool running_ = false;
  std::unique_ptr<testing_support::FakePlayer> player_;
  std::vector<std::string> boxes_;
  platform::MessageBoxHandler previous_handler_;
  int bitmaps_before_ = 0;
};

}  // namespace config_dialog_test
