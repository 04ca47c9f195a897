// What the player's tests share: the messages a plug-in sends, as calls.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/message_loop.h"
#include "platform/window.h"
#include "sdk/player_operations.h"

namespace host::testing {

inline LRESULT Op(HWND player, LPARAM operation, WPARAM argument = 0) {
  return platform::SendMessage(player, WM_USER, argument, operation);
}

inline void Button(HWND player, WPARAM command) {
  platform::SendMessage(player, WM_COMMAND, command, 0);
}

// WM_COPYDATA with IPC_PLAYFILE, the way the plug-in hands a name over.
inline LRESULT AddFile(HWND player, const std::string& name) {
  COPYDATASTRUCT data{IPC_PLAYFILE, static_cast<std::uint32_t>(name.size() + 1), name.c_str()};
  return platform::SendMessage(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// The entry's file name, or "<none>" when the player gives none.
inline std::string FileAt(HWND player, long index) {
  const auto* name =
      reinterpret_cast<const char*>(Op(player, IPC_GETPLAYLISTFILE, static_cast<WPARAM>(index)));
  return name ? name : "<none>";
}

inline long Position(HWND player) { return static_cast<long>(Op(player, IPC_GETLISTPOS)); }
inline long Length(HWND player) { return static_cast<long>(Op(player, IPC_GETLISTLENGTH)); }
inline long Status(HWND player) { return static_cast<long>(Op(player, IPC_ISPLAYING)); }
inline long Elapsed(HWND player) { return static_cast<long>(Op(player, IPC_GETOUTPUTTIME)); }

inline int Volume(HWND player) {
  return static_cast<int>(
      Op(player, IPC_SETVOLUME, static_cast<WPARAM>(static_cast<LPARAM>(-666))));
}

// IPC_GET_EXTENDED_FILE_INFO into a buffer of retlen bytes, filled with 'x'
// first so that a missing terminator shows.
inline std::string FieldOf(HWND player, const std::string& file, const char* field,
                           std::size_t retlen = 256) {
  std::string buffer(retlen + 1, 'x');
  extendedFileInfoStruct info{file.c_str(), field, buffer.data(), retlen};
  Op(player, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  EXPECT_EQ(buffer[retlen], 'x') << "written past retlen";
  const std::size_t end = buffer.find('\0');
  EXPECT_LT(end, retlen) << "no terminator within retlen";
  return buffer.substr(0, std::min(end, retlen));
}

inline int LengthOf(HWND player, const std::string& file) {
  basicFileInfoStruct info{file.c_str(), 0, 12345, nullptr, 0};
  Op(player, IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  return info.length;
}

// Dispatches until nothing is left to do now.
inline void RunPending(platform::MessageLoop& loop) {
  for (int i = 0; i < 100 && loop.RunOnce(0) > 0; ++i) {
  }
}

}  // namespace host::testing
