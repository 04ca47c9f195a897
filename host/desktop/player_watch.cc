#include "host/desktop/player_watch.h"

#include <unordered_map>
#include <utility>

#include "host/player/player.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace host::desktop {
namespace {

// Window user data belongs to the player, so the procedures find their watch
// here. An entry outlives its watch when the watch could not be taken off
// (see the destructor): it then only passes messages on.
struct Installed {
  WNDPROC previous = nullptr;
  const std::function<void()>* on_change = nullptr;  // null: the watch is gone
  bool is_editor = false;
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
  const bool changed = installed.is_editor ? msg == WM_USER : PlayerWatch::ChangesPlayer(msg, wparam, lparam);
  if (changed) {
    // Looked up again: the message may have ended the watch.
    auto now = Table().find(hwnd);
    if (now != Table().end() && now->second.on_change != nullptr) (*now->second.on_change)();
  }
  return result;
}

void Install(HWND hwnd, const std::function<void()>* on_change, bool is_editor) {
  if (hwnd == nullptr || !platform::IsWindow(hwnd)) return;
  if (auto it = Table().find(hwnd); it != Table().end()) {
    // A watch that could not come off is still in the chain: it serves again.
    it->second.on_change = on_change;
    return;
  }
  Installed installed;
  installed.on_change = on_change;
  installed.is_editor = is_editor;
  installed.previous = platform::SetWindowProc(hwnd, &WatchProcedure);
  Table()[hwnd] = installed;
}

void Remove(HWND hwnd) {
  auto it = Table().find(hwnd);
  if (it == Table().end()) return;
  if (platform::GetWindowProc(hwnd) == &WatchProcedure) {
    platform::SetWindowProc(hwnd, it->second.previous);
    Table().erase(it);
  } else {
    it->second.on_change = nullptr;
  }
}

}  // namespace

bool PlayerWatch::ChangesPlayer(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_COPYDATA:
    case WM_WA_MPEG_EOF:
    // Tags read, or entries of a folder found, in the background.
    case Player::kTagsReadMessage:
    case Player::kEntriesFoundMessage:
      return true;
    case WM_USER:
      switch (lparam) {
        case IPC_DELETE:
        case IPC_SETPLAYLISTPOS:
        case IPC_JUMPTOTIME:
          return true;
        case IPC_SETVOLUME:
          return static_cast<LPARAM>(wparam) != IPC_SETVOLUME_QUERY &&
                 static_cast<std::int32_t>(wparam) != IPC_SETVOLUME_QUERY;
        default:
          return false;
      }
    default:
      return false;
  }
}

PlayerWatch::PlayerWatch(HWND main_window, std::function<void()> on_change)
    : on_change_(std::move(on_change)),
      main_window_(main_window),
      editor_window_(reinterpret_cast<HWND>(
          platform::SendMessage(main_window, WM_USER, IPC_GETWND_PE, IPC_GETWND))) {
  Install(main_window_, &on_change_, false);
  Install(editor_window_, &on_change_, true);
}

PlayerWatch::~PlayerWatch() {
  Remove(editor_window_);
  Remove(main_window_);
}

}  // namespace host::desktop
