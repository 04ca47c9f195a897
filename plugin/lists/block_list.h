// File names that must not be played: an ordered set under ASCII
// case-insensitive comparison. Of two names that compare equal the first one
// added is kept, with its own spelling; iteration is in ascending order.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "platform/text.h"

class BlockList {
 public:
  using Set = std::set<std::string, platform::LessNoCase>;
  using const_iterator = Set::const_iterator;

  bool Contains(std::string_view name) const;
  // Stores a copy unless an equal name is present.
  void Add(std::string_view name);
  // Removes the entry equal to name; false when there is none.
  bool Remove(std::string_view name);
  void Clear();
  std::size_t Size() const { return names_.size(); }
  bool Empty() const { return names_.empty(); }
  const_iterator begin() const { return names_.begin(); }
  const_iterator end() const { return names_.end(); }

 private:
  Set names_;
};
