#include "host/library/tag_cache.h"

#include <algorithm>
#include <utility>

namespace host {

TagCache::TagCache(Reader reader) : reader_(std::move(reader)) {}

const TrackInfo& TagCache::unknown() {
  static const TrackInfo kUnknown;
  return kUnknown;
}

const TrackInfo& TagCache::Lookup(std::string_view path) {
  if (last_info_ != nullptr && path == last_name_) return *last_info_;
  auto it = entries_.find(path);
  if (it == entries_.end() && read_ahead_) {
    if (Collect()) it = entries_.find(path);
    if (it == entries_.end()) {
      const TrackInfo* read = ReadElsewhere(path);
      if (read == nullptr) return unknown();
      it = entries_.find(path);
    }
  }
  if (it == entries_.end()) {
    std::string name(path);
    TrackInfo info = reader_(name);
    it = Keep(std::move(name), std::move(info));
  }
  last_name_ = it->first;
  last_info_ = &it->second;
  return it->second;
}

const TrackInfo* TagCache::ReadElsewhere(std::string_view path) {
  using Clock = std::chrono::steady_clock;
  read_ahead_->Demand(path);
  if (waited_out_.find(path) != waited_out_.end()) return nullptr;
  const Clock::time_point now = Clock::now();
  if (now - window_start_ >= kWaitWindowMs) {
    window_start_ = now;
    window_spent_ = Clock::duration::zero();
  }
  const Clock::duration allowed = std::min<Clock::duration>(kWaitMs, kWaitBudgetMs - window_spent_);
  if (allowed <= Clock::duration::zero()) return nullptr;
  const bool read = read_ahead_->WaitFor(path, now + allowed);
  window_spent_ += Clock::now() - now;
  if (!read) {
    if (waited_out_.size() >= kMaxWaitedOut) waited_out_.clear();
    waited_out_.emplace(path);
    return nullptr;
  }
  if (!Collect()) return nullptr;
  auto it = entries_.find(path);
  return it == entries_.end() ? nullptr : &it->second;
}

const TrackInfo& TagCache::Fill(std::string_view path, Slot& slot) {
  const TrackInfo& info = Lookup(path);
  if (&info == &unknown()) return info;  // not kept: the slot waits for the file's own
  slot.info_ = &info;
  slot.generation_ = generation_;  // after the Lookup, which may have cleared
  return info;
}

void TagCache::EnableReadAhead(TagReadAhead::Notify notify) {
  if (!read_ahead_) read_ahead_ = std::make_unique<TagReadAhead>(reader_, std::move(notify));
}

void TagCache::ReadAhead(std::vector<std::string> paths) {
  if (read_ahead_) read_ahead_->Add(std::move(paths));
}

bool TagCache::Collect() {
  if (!read_ahead_) return false;
  bool kept = false;
  for (TagReadAhead::Read& read : read_ahead_->TakeRead()) {
    // A name held already keeps the record it has: a Slot may hold it.
    if (entries_.find(read.first) != entries_.end()) continue;
    if (!waited_out_.empty()) waited_out_.erase(read.first);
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
  last_name_ = {};
  last_info_ = nullptr;
}

}  // namespace host
