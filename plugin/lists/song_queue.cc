/*
 * Keeps playlist positions in a deque, added at the back and taken from the front.
 */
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
