#include "plugin/lists/block_list.h"

bool BlockList::Contains(std::string_view name) const {
  return names_.find(std::string(name)) != names_.end();
}

// std::set::insert leaves an equal element in place, so the first spelling
// added is the one kept.
void BlockList::Add(std::string_view name) { names_.insert(std::string(name)); }

bool BlockList::Remove(std::string_view name) { return names_.erase(std::string(name)) > 0; }

void BlockList::Clear() { names_.clear(); }
