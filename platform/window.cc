#include "platform/window.h"

#include <mutex>
#include <unordered_map>

#include "platform/message_loop.h"

namespace platform {
namespace {

// Handles are aligned like pointers and far from null, so one never looks like
// a small integer passed by mistake.
constexpr std::uintptr_t kFirstHandle = 0x10000;
constexpr std::uintptr_t kHandleStep = 16;

struct WindowRecord {
  WNDPROC proc;
  void* user_data;
  MessageLoop* loop;  // null when the window has no loop (or it is gone)
};

// Every live window, behind one mutex because PostMessage comes from any
// thread. Handles are numbers counted up from kFirstHandle and never reused:
// a post queued for a destroyed window, or a handle kept too long, can never
// reach a newer window that happens to sit at the same address.
class Registry {
 public:
  static Registry& Instance() {
    // Never destroyed: threads may still post while the process exits.
    static Registry* registry = new Registry;
    return *registry;
  }

  std::mutex mutex;
  std::unordered_map<HWND, WindowRecord> windows;
  std::uintptr_t next_handle = kFirstHandle;

  // REQUIRES: mutex held.
  WindowRecord* Find(HWND hwnd) {
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : &it->second;
  }
};

// Delivers a posted message if its window is still alive.
void DispatchPosted(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc = nullptr;
  {
    Registry& registry = Registry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    WindowRecord* record = registry.Find(hwnd);
    if (record == nullptr) return;  // destroyed after the post: dropped
    proc = record->proc;
  }
  if (proc != nullptr) proc(hwnd, msg, wparam, lparam);
}

}  // namespace

HWND CreateWindow(WNDPROC proc, void* user_data) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  HWND hwnd = reinterpret_cast<HWND>(registry.next_handle);
  registry.next_handle += kHandleStep;
  registry.windows.emplace(hwnd, WindowRecord{proc, user_data, MessageLoop::Current()});
  return hwnd;
}

void DestroyWindow(HWND hwnd) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // The record holds no state a running procedure still needs (SendMessage
  // copied the procedure before calling it), so it can go at once, even from
  // inside the window's own procedure.
  registry.windows.erase(hwnd);
}

bool IsWindow(HWND hwnd) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.Find(hwnd) != nullptr;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc = nullptr;
  {
    Registry& registry = Registry::Instance();
    std::lock_guard<std::mutex> lock(registry.mutex);
    WindowRecord* record = registry.Find(hwnd);
    if (record == nullptr) return 0;
    proc = record->proc;
  }
  // Called without the lock, so the procedure may send, post, replace
  // procedures or destroy windows, its own included.
  return proc == nullptr ? 0 : proc(hwnd, msg, wparam, lparam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Registry& registry = Registry::Instance();
  // Held across PostTask so that ~MessageLoop (which detaches its windows
  // under this mutex) cannot run between finding the loop and queuing on it.
  std::lock_guard<std::mutex> lock(registry.mutex);
  WindowRecord* record = registry.Find(hwnd);
  if (record == nullptr || record->loop == nullptr) return false;
  record->loop->PostTask([hwnd, msg, wparam, lparam] { DispatchPosted(hwnd, msg, wparam, lparam); });
  return true;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  WindowRecord* record = registry.Find(hwnd);
  if (record == nullptr) return nullptr;
  WNDPROC previous = record->proc;
  record->proc = proc;
  return previous;
}

WNDPROC GetWindowProc(HWND hwnd) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  WindowRecord* record = registry.Find(hwnd);
  return record == nullptr ? nullptr : record->proc;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return proc == nullptr ? 0 : proc(hwnd, msg, wparam, lparam);
}

void SetWindowUserData(HWND hwnd, void* data) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  WindowRecord* record = registry.Find(hwnd);
  if (record != nullptr) record->user_data = data;
}

void* GetWindowUserData(HWND hwnd) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  WindowRecord* record = registry.Find(hwnd);
  return record == nullptr ? nullptr : record->user_data;
}

namespace internal {

void DetachWindowsFromLoop(MessageLoop* loop) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (auto& [hwnd, record] : registry.windows) {
    if (record.loop == loop) record.loop = nullptr;
  }
}

}  // namespace internal
}  // namespace platform
