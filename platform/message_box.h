// Message boxes. What a box does is pluggable: headless it writes
// "caption: text" to standard error and returns at once; tests install a
// handler to capture the calls; a desktop front end shows a real modal box
// (which keeps the message loop dispatching while it is open).
#pragma once

#include <functional>

#include "platform/dialog_messages.h"
#include "platform/types.h"

namespace platform {

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_ICONERROR = 0x10;

using MessageBoxHandler =
    std::function<int(HWND owner, const char* text, const char* caption, unsigned type)>;

int MessageBox(HWND owner, const char* text, const char* caption, unsigned type);

// Installs handler (empty: the headless default) and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
