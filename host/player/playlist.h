// The playlist: its entries, the current position and, while shuffle is on,
// the order in which the entries are played. It holds no playback state; the
// player decides what moving does to the sound.
//
// Order rules (the same for the next button and for the end of a track):
// - Shuffle off: next goes to position + 1, previous to position - 1.
// - Shuffle on: the entries are played in a random permutation that starts
//   at the entry current when shuffle was turned on; next goes forward in it,
//   previous goes back through the entries played before (shuffle history).
//   Choosing a position puts that entry right after the current one in the
//   permutation, so previous returns to the song played before the jump and
//   the unplayed entries stay unplayed. Entries added while shuffling get
//   random places among the unplayed ones.
// - At the end (the last entry, or the last of the permutation): with repeat
//   the order starts over (shuffle deals a new permutation, which does not
//   start with the entry just played when there are two or more); without
//   repeat there is no next.
// - At the start (the first entry, or the first of the permutation): with
//   repeat previous wraps to the end; without repeat there is no previous.
//
// Thread: the player's user-interface thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/library/tag_cache.h"

namespace host {

// Where the entry at index stands once the entry at from has been moved to
// to (Playlist::Move). Any index, also one outside the playlist.
std::size_t MovedIndex(std::size_t index, std::size_t from, std::size_t to);

class Playlist {
 public:
  // The most entries held; adding beyond it is refused.
  static constexpr std::size_t kMaxEntries = 1u << 20;

  // seed makes the shuffle order reproducible.
  explicit Playlist(std::uint32_t seed);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The entry's file name, or null outside the playlist. The text belongs to
  // the playlist and stays valid until the playlist changes.
  const char* FileName(std::size_t index) const;
  // REQUIRES: index < size().
  const std::string& at(std::size_t index) const { return entries_[index].path; }
  // The entry's place in the player's tag cache; it stays with the entry
  // wherever removing others moves it. REQUIRES: index < size().
  TagCache::Slot& tag_slot(std::size_t index) { return entries_[index].tags; }

  // Changes whenever an entry is added, removed or moved, and only then. While it
  // stays the same, every entry keeps its index, and the texts FileName and
  // at() gave, and the slots tag_slot gave, stay where they are.
  std::uint64_t generation() const { return generation_; }

  // Calls visit(path, slot) with the path and tag slot of each entry from
  // first on, at most count of them, in order, stepping from entry to entry
  // rather than finding each by its index; before each, ahead(slot) with
  // the slot of the entry lookahead further on, while there is one.
  // REQUIRES: visit and ahead change no entry.
  template <class Visit, class Ahead>
  void ForEachFrom(std::size_t first, std::size_t count, std::size_t lookahead, Visit&& visit,
                   Ahead&& ahead) {
    if (first >= entries_.size()) return;
    const std::size_t end_index = first + std::min(count, entries_.size() - first);
    auto at = entries_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(end_index);
    auto next = entries_.begin() +
                static_cast<std::ptrdiff_t>(std::min(first + lookahead, entries_.size()));
    for (; at != end; ++at) {
      if (next != entries_.end()) {
        ahead(static_cast<const TagCache::Slot&>(next->tags));
        ++next;
      }
      visit(static_cast<const std::string&>(at->path), at->tags);
    }
  }

  // Appends one entry. False (nothing added) when the playlist is full.
  bool Append(std::string path);

  // Removes one entry; false when index is outside the playlist. An entry
  // before the position moves the position down with it, so the current entry
  // stays current. When the current entry itself goes, the entry that
  // followed it becomes current (the new last entry when it was the last).
  bool Erase(std::size_t index);

  // Removes every entry; the position goes back to 0.
  void Clear();

  // Takes the entry at from out and puts it back so that it stands at to;
  // the entries between move by one towards from. The current entry stays
  // current wherever it now stands, and the shuffle order keeps its songs in
  // the order it had (so next and previous play what they would have). A
  // move of an entry onto its own place changes nothing. False (nothing
  // changes) when either is outside the playlist.
  bool Move(std::size_t from, std::size_t to);

  // The current position: 0 for an empty playlist, else below size().
  std::size_t position() const { return position_; }
  // Makes index current; false (nothing changes) outside the playlist.
  bool SetPosition(std::size_t index);

  bool shuffle() const { return shuffle_; }
  // Turning shuffle on deals a new permutation starting at the current
  // entry; turning it off forgets it.
  void SetShuffle(bool on);

  // Moves to the next entry by the order rules above; false (no move) at the
  // end without repeat, or when the playlist is empty.
  bool MoveNext(bool repeat);
  // The entry that MoveNext would reach steps + 1 moves from now, without
  // moving; nothing where MoveNext would stop before, and with shuffle
  // nothing past the end of the round (its next order is dealt at random
  // when the round ends).
  std::optional<std::size_t> PeekNext(bool repeat, std::size_t steps = 0) const;
  // Moves to the previous entry; false (no move) at the start without
  // repeat, or when the playlist is empty.
  bool MovePrevious(bool repeat);

 private:
  void DealOrder(bool avoid_current_first);
  // Takes entry out of order_ and puts it right after the first
  // history_length slots (the entries already played), making it current.
  void PlaceAfterHistory(std::size_t entry, std::size_t history_length);

  struct Entry {
    std::string path;
    TagCache::Slot tags;
  };

  // A deque keeps the names of earlier entries where they are while entries
  // are appended.
  std::deque<Entry> entries_;
  std::uint64_t generation_ = 0;
  std::size_t position_ = 0;
  bool shuffle_ = false;
  // While shuffling: a permutation of the entry indexes, with
  // order_[order_pos_] == position_ whenever the playlist is not empty.
  std::vector<std::size_t> order_;
  std::size_t order_pos_ = 0;
  std::mt19937 random_;
};

}  // namespace host
