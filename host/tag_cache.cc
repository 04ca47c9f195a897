#include "host/tag_cache.h"

#include <utility>

namespace host {

TagCache::TagCache(Reader reader) : reader_(std::move(reader)) {}

const TrackInfo& TagCache::Lookup(std::string_view path) {
  if (auto it = entries_.find(path); it != entries_.end()) return it->second;
  if (entries_.size() >= kMaxFiles) entries_.clear();
  std::string name(path);
  TrackInfo info = reader_(name);
  return entries_.emplace(std::move(name), std::move(info)).first->second;
}

bool TagCache::Contains(std::string_view path) const {
  return entries_.find(path) != entries_.end();
}

}  // namespace host
