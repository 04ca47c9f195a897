// The window system's own messages and the record one of them points to.
// What a program means by the numbers from WM_USER and WM_APP up is its own
// business: the player's operations and notices are in sdk/player_operations.h.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COPYDATA = 0x004A;  // lParam COPYDATASTRUCT*
constexpr UINT WM_COMMAND = 0x0111;   // low 16 bits of wParam: the command
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;  // from here: a window class's own messages
constexpr UINT WM_APP = 0x8000;   // from here: an application's own messages

// WM_COPYDATA hands a block of bytes to another window's procedure; dwData
// says what the bytes are, in the receiver's terms.
struct COPYDATASTRUCT {
  std::uintptr_t dwData;
  std::uint32_t cbData;  // bytes at lpData
  const void* lpData;
};
