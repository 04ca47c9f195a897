// What the connection table holds for each open socket, found by the
// socket's number: a slot per descriptor number, which the kernel hands out
// lowest first, so the slots stay as few as the descriptors open at once.
// bench/run.sh, "message page, HTML": no node allocated and freed and no
// hash computed for every connection, as a hash map of sockets cost (about
// 300 instructions per answer).
//
// Thread: its owner's. Not copyable.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/types.h"

template <class Value>
class SocketIndex {
 public:
  SocketIndex() = default;
  SocketIndex(const SocketIndex&) = delete;
  SocketIndex& operator=(const SocketIndex&) = delete;

  // Holds value for s, replacing what s held. REQUIRES: s >= 0.
  void Put(SOCKET s, const Value& value) {
    const std::size_t at = static_cast<std::size_t>(s);
    if (at >= slots_.size()) slots_.resize(at + 1);
    if (!slots_[at]) ++count_;
    slots_[at] = value;
  }
  // What s holds, or null.
  const Value* Find(SOCKET s) const {
    const std::size_t at = static_cast<std::size_t>(s);
    return s >= 0 && at < slots_.size() && slots_[at] ? &*slots_[at] : nullptr;
  }
  // Forgets s (nothing when it holds nothing).
  void Erase(SOCKET s) {
    const std::size_t at = static_cast<std::size_t>(s);
    if (s < 0 || at >= slots_.size() || !slots_[at]) return;
    slots_[at].reset();
    --count_;
  }
  // Sockets that hold a value.
  std::size_t size() const { return count_; }

 private:
  std::vector<std::optional<Value>> slots_;
  std::size_t count_ = 0;
};
