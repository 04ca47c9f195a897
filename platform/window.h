// Windows, window procedures and messages, in miniature.
//
// A window is a procedure plus user data, owned by the thread (and its
// MessageLoop) that created it. SendMessage calls the current procedure at once
// on the caller's thread and is re-entrant; PostMessage queues the message on
// the owner's loop and may be called from any thread.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace platform {

class MessageLoop;

// Windows a process can create over its life. Handles are never reused, and
// each one keeps a few words after its window is gone (that is what makes
// sends and lookups need no lock).
constexpr std::size_t kMaxWindows = 1 << 20;

// Creates a window whose procedure is proc. The window belongs to the calling
// thread's MessageLoop (see MessageLoop::Current); a window created where no
// loop exists takes sends but refuses posts. The caller owns the window until
// DestroyWindow. Null once kMaxWindows windows were created.
HWND CreateWindow(WNDPROC proc, void* user_data = nullptr);

// Destroys the window: later sends return 0 and queued posts are dropped, also
// those posted before. Safe to call from inside the window's own procedure;
// hwnd stays a dead handle for every call here (handles are never reused). Null or a dead
// handle is ignored.
void DestroyWindow(HWND hwnd);

// True while hwnd names a live window.
bool IsWindow(HWND hwnd);

// Calls the window's current procedure now, on this thread; 0 for a dead window.
// Takes no lock, whatever thread sends.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Queues the message for the window's loop and wakes it. Thread-safe. Posted
// messages are dispatched in the order they were posted, to the procedure the
// window has at dispatch time. False when the window is not alive or its loop
// is gone.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Replaces the window's procedure and returns the previous one, so a
// replacement can pass messages on with CallWindowProc. Null for a dead
// window (nothing changes then). A window whose procedure is null answers 0.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);

// Calls proc as if it were the window's procedure; 0 when proc is null.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// One pointer of user data per window; null until set.
void SetWindowUserData(HWND hwnd, void* data);
void* GetWindowUserData(HWND hwnd);

namespace internal {
// Called by ~MessageLoop: the loop's windows stay alive for sends, but posts
// to them fail from now on. Thread-safe.
void DetachWindowsFromLoop(MessageLoop* loop);
}  // namespace internal

}  // namespace platform
