#include "plugin/lists/song_queue.h"

#include <algorithm>

void SongQueue::Enqueue(int position) { entries_.push_back(position); }

int SongQueue::Dequeue() {
  // Calling front or pop_front on an empty deque is undefined.
  if (entries_.empty()) return -1;
  const int front = entries_.front();
  entries_.pop_front();
  return front;
}

bool SongQueue::Remove(int position) {
  const auto found = std::find(entries_.begin(), entries_.end(), position);
  if (found == entries_.end()) return false;
  entries_.erase(found);
  return true;
}

void SongQueue::Clear() { entries_.clear(); }

void SongQueue::FollowMove(int from, int to) {
  for (int& position : entries_) {
    if (position == from) {
      position = to;
    } else if (from < to && position > from && position <= to) {
      --position;
    } else if (to < from && position >= to && position < from) {
      ++position;
    }
  }
}

bool SongQueue::Move(int from, int to) {
  const auto size = static_cast<int>(entries_.size());
  if (from < 0 || to < 0 || from >= size || to >= size) return false;
  const int moved = entries_[static_cast<std::size_t>(from)];
  entries_.erase(entries_.begin() + from);
  entries_.insert(entries_.begin() + to, moved);
  return true;
}
