#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/message_loop.h"

namespace platform {
namespace {

// Handles are aligned like pointers and far from null, so one never looks like
// a small integer passed by mistake.
constexpr std::uintptr_t kFirstHandle = 0x10000;
constexpr std::uintptr_t kHandleStep = 16;

// Window records live in chunks that are allocated as windows are created and
// never freed, so a handle turns into its record by arithmetic alone.
constexpr std::size_t kRecordsPerChunk = 256;
constexpr std::size_t kMaxChunks = kMaxWindows / kRecordsPerChunk;
static_assert(kMaxWindows % kRecordsPerChunk == 0);

// Read without a lock (sends, lookups, dispatch of posts); written under the
// registry's mutex. A destroyed window's record stays, marked dead, so a
// reader that found it a moment earlier still reads valid memory.
struct WindowRecord {
  std::atomic<bool> alive{false};
  std::atomic<WNDPROC> proc{nullptr};
  std::atomic<void*> user_data{nullptr};
  std::atomic<MessageLoop*> loop{nullptr};  // null when the window has no loop (or it is gone)
};

// Every window ever created. Handles are numbers counted up from kFirstHandle
// and never reused: a post queued for a destroyed window, or a handle kept too
// long, can never reach a newer window.
class Registry {
 public:
  static Registry& Instance() {
    // Never destroyed: threads may still post while the process exits.
    static Registry* registry = new Registry;
    return *registry;
  }

  // Serialises changes: creating, destroying, replacing procedures, and the
  // detaching of a dying loop against posts from other threads.
  std::mutex mutex;

  // The live record of hwnd, or null. Safe without the mutex.
  WindowRecord* Find(HWND hwnd) const {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(hwnd);
    if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0) return nullptr;
    const std::uintptr_t index = (value - kFirstHandle) / kHandleStep;
    if (index >= created_.load(std::memory_order_acquire)) return nullptr;
    WindowRecord* record = &chunks_[index / kRecordsPerChunk].load(
        std::memory_order_acquire)[index % kRecordsPerChunk];
    return record->alive.load(std::memory_order_acquire) ? record : nullptr;
  }

  // A new live window, or null once kMaxWindows were made. REQUIRES: mutex held.
  HWND Add(WNDPROC proc, void* user_data, MessageLoop* loop) {
    const std::size_t index = created_.load(std::memory_order_relaxed);
    if (index >= kMaxWindows) return nullptr;
    std::atomic<WindowRecord*>& chunk = chunks_[index / kRecordsPerChunk];
    if (chunk.load(std::memory_order_relaxed) == nullptr) {
      chunk.store(new WindowRecord[kRecordsPerChunk], std::memory_order_release);
    }
    WindowRecord& record = chunk.load(std::memory_order_relaxed)[index % kRecordsPerChunk];
    record.proc.store(proc, std::memory_order_relaxed);
    record.user_data.store(user_data, std::memory_order_relaxed);
    record.loop.store(loop, std::memory_order_relaxed);
    record.alive.store(true, std::memory_order_relaxed);
    // Publishes the record: a reader that sees the count sees it filled in.
    created_.store(index + 1, std::memory_order_release);
    return reinterpret_cast<HWND>(kFirstHandle + index * kHandleStep);
  }

  // REQUIRES: mutex held.
  void DetachLoop(MessageLoop* loop) {
    const std::size_t count = created_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) {
      WindowRecord& record =
          chunks_[i / kRecordsPerChunk].load(std::memory_order_relaxed)[i % kRecordsPerChunk];
      if (record.loop.load(std::memory_order_relaxed) == loop)
        record.loop.store(nullptr, std::memory_order_release);
    }
  }

 private:
  std::atomic<WindowRecord*> chunks_[kMaxChunks] = {};
  std::atomic<std::size_t> created_{0};
};

// Delivers a posted message if its window is still alive.
void DispatchPosted(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WindowRecord* record = Registry::Instance().Find(hwnd);
  if (record == nullptr) return;  // destroyed after the post: dropped
  WNDPROC proc = record->proc.load(std::memory_order_acquire);
  if (proc != nullptr) proc(hwnd, msg, wparam, lparam);
}

}  // namespace

HWND CreateWindow(WNDPROC proc, void* user_data) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.Add(proc, user_data, MessageLoop::Current());
}

void DestroyWindow(HWND hwnd) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // The record holds no state a running procedure still needs (SendMessage
  // read the procedure before calling it), so the window can die at once,
  // even from inside its own procedure.
  WindowRecord* record = registry.Find(hwnd);
  if (record != nullptr) record->alive.store(false, std::memory_order_release);
}

bool IsWindow(HWND hwnd) { return Registry::Instance().Find(hwnd) != nullptr; }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WindowRecord* record = Registry::Instance().Find(hwnd);
  if (record == nullptr) return 0;
  WNDPROC proc = record->proc.load(std::memory_order_acquire);
  // No lock is held, so the procedure may send, post, replace procedures or
  // destroy windows, its own included.
  return proc == nullptr ? 0 : proc(hwnd, msg, wparam, lparam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Registry& registry = Registry::Instance();
  auto task = [hwnd, msg, wparam, lparam] { DispatchPosted(hwnd, msg, wparam, lparam); };
  WindowRecord* record = registry.Find(hwnd);
  if (record == nullptr) return false;
  // The loop's own thread: that loop cannot be destroyed while we post.
  MessageLoop* loop = record->loop.load(std::memory_order_acquire);
  if (loop != nullptr && loop == MessageLoop::Current()) {
    loop->PostTask(task);
    return true;
  }
  // Any other thread holds the mutex across PostTask so that ~MessageLoop
  // (which detaches its windows under it) cannot run between finding the
  // loop and queuing on it.
  std::lock_guard<std::mutex> lock(registry.mutex);
  record = registry.Find(hwnd);
  loop = record == nullptr ? nullptr : record->loop.load(std::memory_order_acquire);
  if (loop == nullptr) return false;
  loop->PostTask(task);
  return true;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  WindowRecord* record = registry.Find(hwnd);
  if (record == nullptr) return nullptr;
  return record->proc.exchange(proc, std::memory_order_acq_rel);
}

WNDPROC GetWindowProc(HWND hwnd) {
  WindowRecord* record = Registry::Instance().Find(hwnd);
  return record == nullptr ? nullptr : record->proc.load(std::memory_order_acquire);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return proc == nullptr ? 0 : proc(hwnd, msg, wparam, lparam);
}

void SetWindowUserData(HWND hwnd, void* data) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  WindowRecord* record = registry.Find(hwnd);
  if (record != nullptr) record->user_data.store(data, std::memory_order_release);
}

void* GetWindowUserData(HWND hwnd) {
  WindowRecord* record = Registry::Instance().Find(hwnd);
  return record == nullptr ? nullptr : record->user_data.load(std::memory_order_acquire);
}

namespace internal {

void DetachWindowsFromLoop(MessageLoop* loop) {
  Registry& registry = Registry::Instance();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.DetachLoop(loop);
}

}  // namespace internal
}  // namespace platform
