// Client IPv4 addresses that have logged in. Each address (network byte order,
// as the socket layer gives it) is held once. Iteration order: the four bytes
// read as one signed 32-bit little-endian integer, ascending, which is the
// numbering the settings file keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

class LoginList {
 public:
  struct Order {
    bool operator()(std::uint32_t a, std::uint32_t b) const;
  };
  using Set = std::set<std::uint32_t, Order>;
  using const_iterator = Set::const_iterator;

  bool Contains(std::uint32_t address) const;
  void Add(std::uint32_t address);
  bool Remove(std::uint32_t address);
  void Clear();
  std::size_t Size() const { return addresses_.size(); }
  const_iterator begin() const { return addresses_.begin(); }
  const_iterator end() const { return addresses_.end(); }

 private:
  Set addresses_;
};
