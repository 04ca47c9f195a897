// Playlist positions to be played next, front first. Positions are stored as
// given and not adjusted when the player's playlist changes by itself (an
// add, a delete in the player's own window); repeats are kept. A move made
// through the remote is the one change the queue follows (FollowMove), so
// that what was queued is still what plays.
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
  // The playlist's entry at from now stands at to, the entries between moved
  // by one towards from: every queued position follows its song, as a person
  // who queued a song expects. A queued from becomes to; a queued position
  // between them moves one step towards from's old place (from < to: down by
  // one; from > to: up by one); any other stays. Example: queue 2, 5, 7 and
  // playlist entry 2 moved to 6 gives 6, 4, 7.
  void FollowMove(int from, int to);
  // Moves the queue's own entry at place from (0 the front) so that it stands
  // at place to, the others keeping their order; the order the songs play in
  // changes, the positions do not. False, nothing moved, when either is not
  // a place of the queue.
  bool Move(int from, int to);
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::deque<int> entries_;
};
