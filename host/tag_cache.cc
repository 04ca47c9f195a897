/*
 * Answers from the last record, then the map, then what the read-ahead thread has finished, and
 * only then reads the file itself. New records enter through Keep, which may clear the cache
 * first.
 */
#include "host/tag_cache.h"

#include <utility>

namespace host {

TagCache::TagCache(Reader reader) : reader_(std::move(reader)) {}

const TrackInfo& TagCache::Lookup(std::string_view path) {
  if (last_info_ != nullptr && path == last_name_) return *last_info_;
  auto it = entries_.find(path);
  if (it == entries_.end() && read_ahead_ && TakeReadAhead()) it = entries_.find(path);
  if (it == entries_.end()) {
    std::string name(path);
    // Told before the read starts, so the other thread can skip this name meanwhile.
    if (read_ahead_) read_ahead_->ReadElsewhere(name);
    TrackInfo info = reader_(name);
    it = Keep(std::move(name), std::move(info));
  }
  // Set after Keep, whose Clear would reset both. Map growth does not move keys or records, so
  // they stay valid until a Clear.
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

void TagCache::EnableReadAhead() {
  if (!read_ahead_) read_ahead_ = std::make_unique<TagReadAhead>(reader_);
}

void TagCache::ReadAhead(std::vector<std::string> paths) {
  if (read_ahead_) read_ahead_->Add(std::move(paths));
}

bool TagCache::TakeReadAhead() {
  bool kept = false;
  for (TagReadAhead::Read& read : read_ahead_->TakeRead()) {
    // A name read here meanwhile keeps the record it has: a Slot may hold it.
    if (entries_.find(read.first) != entries_.end()) continue;
    Keep(std::move(read.first), std::move(read.second));
    kept = true;
  }
  return kept;
}

TagCache::Map::iterator TagCache::Keep(std::string path, TrackInfo info) {
  if (entries_.size() >= kMaxFiles) Clear();
  return entries_.emplace(std::move(path), std::move(info)).first;
}

bool TagCache::Contains(std::string_view path) const {
  return entries_.find(path) != entries_.end();
}

void TagCache::Clear() {
  entries_.clear();
  ++generation_;
  // The view points into a key just freed, so it must go too.
  last_name_ = {};
  last_info_ = nullptr;
}

}  // namespace host
