#include "sdk/change_watch.h"

#include <unordered_map>
#include <utility>

#include "platform/window.h"
#include "sdk/change_notice.h"

namespace sdk {
namespace {

// Window user data belongs to the player, so the procedure finds its watch
// here. An entry outlives its watch when the watch could not be taken off
// (see the destructor): it then only passes messages on.
struct Installed {
  WNDPROC previous = nullptr;
  const ChangeWatch::OnChange* on_change = nullptr;  // null: the watch is gone
};

std::unordered_map<HWND, Installed>& Table() {
  static std::unordered_map<HWND, Installed> table;
  return table;
}

LRESULT WatchProcedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto it = Table().find(hwnd);
  if (it == Table().end()) return 0;
  const Installed installed = it->second;  // the table may change meanwhile
  const LRESULT result = platform::CallWindowProc(installed.previous, hwnd, msg, wparam, lparam);
  if (msg == WM_PLAYER_CHANGED) {
    // Looked up again: what ran below may have ended the watch.
    auto now = Table().find(hwnd);
    if (now != Table().end() && now->second.on_change != nullptr) (*now->second.on_change)(wparam);
  }
  return result;
}

}  // namespace

ChangeWatch::ChangeWatch(HWND main_window, OnChange on_change)
    : on_change_(std::move(on_change)), main_window_(main_window) {
  if (main_window_ == nullptr || !platform::IsWindow(main_window_)) return;
  if (auto it = Table().find(main_window_); it != Table().end()) {
    // A watch that could not come off is still in the chain: it serves again.
    it->second.on_change = &on_change_;
    return;
  }
  Installed installed;
  installed.on_change = &on_change_;
  installed.previous = platform::SetWindowProc(main_window_, &WatchProcedure);
  Table()[main_window_] = installed;
}

ChangeWatch::~ChangeWatch() {
  auto it = Table().find(main_window_);
  if (it == Table().end()) return;
  if (platform::GetWindowProc(main_window_) == &WatchProcedure) {
    platform::SetWindowProc(main_window_, it->second.previous);
    Table().erase(it);
  } else {
    it->second.on_change = nullptr;
  }
}

}  // namespace sdk
