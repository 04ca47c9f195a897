// Basic types of the stand-in window system. A window handle is a pointer to
// an opaque window record; message parameters are pointer-sized, so a wParam or
// lParam can carry an address as well as a number.
#pragma once

#include <cstddef>
#include <cstdint>

// Opaque and never dereferenced: platform/window.cc hands out handle values
// that are never reused, so a handle kept after its window is gone stays dead
// instead of naming a newer window.
struct Window;

using HWND = Window*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// A socket is a file descriptor; INVALID_SOCKET marks none.
using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;

// Low and high 16 bits of a message parameter.
constexpr unsigned LowWord(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
constexpr unsigned HighWord(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
