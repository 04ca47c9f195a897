// Playlist positions to be played next, front first. Positions are stored as
// given and never adjusted when the playlist changes; repeats are kept.
#pragma once

#include <cstddef>
#include <deque>

class SongQueue {
 public:
  using const_iterator = std::deque<int>::const_iterator;

  void Enqueue(int position);
  // Removes and returns the front entry. REQUIRES: Size() > 0 (an empty
  // queue gives -1, a position no playlist has).
  int Dequeue();
  // Removes the first entry equal to position; false when there is none.
  bool Remove(int position);
  void Clear();
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::deque<int> entries_;
};
