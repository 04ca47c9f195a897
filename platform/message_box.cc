#include "platform/message_box.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace platform {
namespace {

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageBoxHandler& InstalledHandler() {
  static MessageBoxHandler handler;
  return handler;
}

int WriteToStandardError(HWND, const char* text, const char* caption, unsigned) {
  // One write, so that boxes from two threads do not interleave their halves.
  std::string line = caption != nullptr ? caption : "";
  line += ": ";
  line += text != nullptr ? text : "";
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return IDOK;
}

}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, unsigned type) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = InstalledHandler();
  }
  // Called outside the lock: a real box runs a nested loop, and whatever it
  // dispatches may show a box of its own or swap the handler.
  if (!handler) return WriteToStandardError(owner, text, caption, type);
  return handler(owner, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  return std::exchange(InstalledHandler(), std::move(handler));
}

}  // namespace platform
