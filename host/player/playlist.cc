/*
 * Keeps a list of entries with a current index and, while shuffling, a permutation of the indexes
 * with its own cursor. Edits that shift indexes change entries_, position_ and order_ in the same
 * call, so that order_[order_pos_] still names position_ when the call returns. In shuffle,
 * MoveNext and MovePrevious step the cursor and read position_ from it, while SetPosition and an
 * Erase of the current entry go the other way and rearrange the permutation around a position
 * already chosen.
 */
#include "host/player/playlist.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace host {

Playlist::Playlist(std::uint32_t seed) : random_(seed) {}

const char* Playlist::FileName(std::size_t index) const {
  return index < entries_.size() ? entries_[index].path.c_str() : nullptr;
}

bool Playlist::Append(std::string path) {
  if (entries_.size() >= kMaxEntries) return false;
  entries_.push_back(Entry{std::move(path), {}});
  ++generation_;
  if (shuffle_) {
    const std::size_t added = entries_.size() - 1;
    order_.push_back(added);
    if (order_.size() == 1) {
      order_pos_ = 0;
      return true;
    }
    // Inside-out shuffle of the unplayed part: the new entry takes a random
    // slot after the current one, the entry there moves to the end.
    std::uniform_int_distribution<std::size_t> pick(order_pos_ + 1, order_.size() - 1);
    // With order_ 2 0 1 and the cursor on slot 0, new entry 3 first lands in slot 3; a draw of 1
    // then gives 2 3 1 0. The draw may also be the last slot, which leaves the new entry there.
    std::swap(order_[pick(random_)], order_.back());
  }
  return true;
}

bool Playlist::Erase(std::size_t index) {
  if (index >= entries_.size()) return false;
  const bool was_current = index == position_;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  ++generation_;
  // Erasing 1 while position_ is 3 leaves the same song at 2. Erasing the current index needs no
  // step, since its follower slides into it; only past the end is it pulled back.
  if (index < position_) --position_;
  if (position_ >= entries_.size()) position_ = entries_.empty() ? 0 : entries_.size() - 1;
  if (shuffle_) {
    // The permutation still holds the old indexes here, so the erased one is looked up before the
    // others are renumbered. Erasing 1 from 2 0 3 1 leaves 2 0 3, then 1 0 2.
    const auto at = std::find(order_.begin(), order_.end(), index);
    const std::size_t slot = static_cast<std::size_t>(at - order_.begin());
    order_.erase(at);
    for (std::size_t& entry : order_) {
      if (entry > index) --entry;
    }
    if (slot < order_pos_) --order_pos_;
    if (entries_.empty()) {
      order_pos_ = 0;
    } else if (was_current) {
      // The history keeps what was played before; the new current entry
      // follows it.
      PlaceAfterHistory(position_, order_pos_);
    }
  }
  return true;
}

void Playlist::Clear() {
  entries_.clear();
  ++generation_;
  order_.clear();
  position_ = 0;
  order_pos_ = 0;
}

std::size_t MovedIndex(std::size_t index, std::size_t from, std::size_t to) {
  if (index == from) return to;
  if (from < to && index > from && index <= to) return index - 1;
  if (to < from && index >= to && index < from) return index + 1;
  return index;
}

bool Playlist::Move(std::size_t from, std::size_t to) {
  if (from >= entries_.size() || to >= entries_.size()) return false;
  if (from == to) return true;
  Entry moved = std::move(entries_[from]);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from));
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  ++generation_;
  position_ = MovedIndex(position_, from, to);
  // Only the values change, not their slots, so order_pos_ needs no update and its slot still
  // holds position_.
  for (std::size_t& entry : order_) entry = MovedIndex(entry, from, to);
  return true;
}

bool Playlist::SetPosition(std::size_t index) {
  if (index >= entries_.size()) return false;
  if (index == position_) return true;
  position_ = index;
  if (shuffle_) {
    // Right after the current entry, which joins the history.
    PlaceAfterHistory(index, order_pos_ + 1);
  }
  return true;
}

void Playlist::SetShuffle(bool on) {
  shuffle_ = on;
  order_.clear();
  order_pos_ = 0;
  if (on) DealOrder(false);
}

bool Playlist::MoveNext(bool repeat) {
  const std::size_t n = entries_.size();
  if (n == 0) return false;
  if (!shuffle_) {
    if (position_ + 1 < n) {
      ++position_;
    } else if (repeat) {
      position_ = 0;
    } else {
      return false;
    }
    return true;
  }
  if (order_pos_ + 1 < n) {
    ++order_pos_;
  } else if (repeat) {
    // DealOrder compares the new first entry with position_, so position_ must still be the entry
    // just played; the cursor is back at 0 afterwards.
    DealOrder(true);
  } else {
    return false;
  }
  position_ = order_[order_pos_];
  return true;
}

std::optional<std::size_t> Playlist::PeekNext(bool repeat, std::size_t steps) const {
  const std::size_t n = entries_.size();
  if (n == 0) return std::nullopt;
  if (!shuffle_) {
    // With three entries, position_ 2 and repeat, steps 0 gives 3 % 3 = 0, the entry MoveNext
    // wraps to.
    const std::size_t ahead = position_ + steps + 1;
    if (ahead < n) return ahead;
    if (repeat) return ahead % n;
    return std::nullopt;
  }
  const std::size_t ahead = order_pos_ + steps + 1;
  if (ahead < n) return order_[ahead];
  return std::nullopt;
}

bool Playlist::MovePrevious(bool repeat) {
  const std::size_t n = entries_.size();
  if (n == 0) return false;
  if (!shuffle_) {
    if (position_ > 0) {
      --position_;
    } else if (repeat) {
      position_ = n - 1;
    } else {
      return false;
    }
    return true;
  }
  if (order_pos_ > 0) {
    --order_pos_;
  } else if (repeat) {
    order_pos_ = n - 1;
  } else {
    return false;
  }
  position_ = order_[order_pos_];
  return true;
}

void Playlist::DealOrder(bool avoid_current_first) {
  const std::size_t n = entries_.size();
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  order_pos_ = 0;
  if (n == 0) return;
  if (avoid_current_first) {
    // A new round: any entry but the one just played may come first.
    std::shuffle(order_.begin(), order_.end(), random_);
    // A swap with a random later slot settles it in one step; a single entry has no alternative
    // and plays again.
    if (n > 1 && order_[0] == position_) {
      std::uniform_int_distribution<std::size_t> pick(1, n - 1);
      std::swap(order_[0], order_[pick(random_)]);
    }
  } else {
    // The current entry is where the permutation starts.
    std::swap(order_[0], order_[position_]);
    std::shuffle(order_.begin() + 1, order_.end(), random_);
  }
  position_ = order_[0];
}

void Playlist::PlaceAfterHistory(std::size_t entry, std::size_t history_length) {
  const auto at = std::find(order_.begin(), order_.end(), entry);
  // Taking an entry out of the history shortens it by one.
  std::size_t slot = static_cast<std::size_t>(at - order_.begin()) < history_length
                         ? history_length - 1
                         : history_length;
  // Take order_ 3 0 2 1 with 0 current, so history_length is 2. Choosing 3, which is in the
  // history, gives slot 1 and the order 0 3 2 1; choosing 1 gives slot 2 and 3 0 1 2.
  order_.erase(at);
  slot = std::min(slot, order_.size());
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(slot), entry);
  order_pos_ = slot;
}

}  // namespace host
