// Windows, window procedures and messages, in miniature.
//
// A window is a procedure plus user data, owned by the thread (and its
// MessageLoop) that created it. SendMessage calls the current procedure at once
// on the caller's thread and is re-entrant; PostMessage queues the message on
// the owner's loop and may be called from any thread.
#pragma once

#include "platform/types.h"

namespace platform {

// Creates a window whose procedure is proc. The window belongs to the calling
// thread's MessageLoop (REQUIRES: one exists, see MessageLoop::Current).
HWND CreateWindow(WNDPROC proc, void* user_data = nullptr);

// Destroys the window: later sends return 0 and queued posts are dropped.
// Safe to call from inside the window's own procedure.
void DestroyWindow(HWND hwnd);

// True while hwnd names a live window.
bool IsWindow(HWND hwnd);

// Calls the window's current procedure now, on this thread; 0 for a dead window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Queues the message for the window's loop and wakes it. Thread-safe. False
// when the window is not alive.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Replaces the window's procedure and returns the previous one, so a
// replacement can pass messages on with CallWindowProc.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);

// Calls proc as if it were the window's procedure.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// One pointer of user data per window; null until set.
void SetWindowUserData(HWND hwnd, void* data);
void* GetWindowUserData(HWND hwnd);

}  // namespace platform
