#include "plugin/lists/login_list.h"

#include <cstring>

namespace {

// The address's bytes as they lie in memory (network order: w, x, y, z of
// w.x.y.z) read as a little-endian signed integer, so z weighs most. This is
// the order in which saved logins have always been numbered in the file; it
// is spelled out byte by byte so it does not depend on the host's byte order.
std::int32_t OrderKey(std::uint32_t network_order) {
  unsigned char bytes[4];
  std::memcpy(bytes, &network_order, sizeof bytes);
  const std::uint32_t little =
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return static_cast<std::int32_t>(little);
}

}  // namespace

bool LoginList::Order::operator()(std::uint32_t a, std::uint32_t b) const {
  return OrderKey(a) < OrderKey(b);
}

bool LoginList::Contains(std::uint32_t address) const { return addresses_.count(address) > 0; }

void LoginList::Add(std::uint32_t address) { addresses_.insert(address); }

bool LoginList::Remove(std::uint32_t address) { return addresses_.erase(address) > 0; }

void LoginList::Clear() { addresses_.clear(); }
