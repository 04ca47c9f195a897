#include "host/tag_cache.h"

#include <utility>

namespace host {

TagCache::TagCache(Reader reader) : reader_(std::move(reader)) {}

const TrackInfo& TagCache::Lookup(std::string_view path) {
  if (last_info_ != nullptr && path == last_name_) return *last_info_;
  auto it = entries_.find(path);
  if (it == entries_.end()) {
    if (entries_.size() >= kMaxFiles) Clear();
    std::string name(path);
    TrackInfo info = reader_(name);
    it = entries_.emplace(std::move(name), std::move(info)).first;
  }
  last_name_ = it->first;
  last_info_ = &it->second;
  return it->second;
}

const TrackInfo& TagCache::Fill(std::string_view path, Slot& slot) {
  const TrackInfo& info = Lookup(path);
  slot.info_ = &info;
  slot.generation_ = generation_;  // after the Lookup, which may have cleared
  return info;
}

bool TagCache::Contains(std::string_view path) const {
  return entries_.find(path) != entries_.end();
}

void TagCache::Clear() {
  entries_.clear();
  ++generation_;
  last_name_ = {};
  last_info_ = nullptr;
}

}  // namespace host
