// Tags and lengths, read once per file name and kept, so a page of thousands
// of entries, asking several fields of each, reads every file at most once.
//
// Thread: the player's user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/tag_read_ahead.h"
#include "host/tag_reader.h"

namespace host {

class TagCache {
 public:
  using Reader = std::function<TrackInfo(const std::string& path)>;

  // Where one file's record sits in the cache, kept by whoever asks about the
  // same name again and again (a playlist entry), so that asking again needs
  // no hashing of the name. A default Slot holds nothing; a Slot stops
  // holding anything when the cache is cleared.
  class Slot {
   public:
    Slot() = default;

   private:
    friend class TagCache;
    const TrackInfo* info_ = nullptr;
    // The cache's when info_ was set; 0, which no cache has, while unset.
    std::uint64_t generation_ = 0;
  };

  // The most file names held. When a new name would pass it the cache starts
  // over empty: memory stays bounded and any one playlist page, far smaller,
  // still reads each file once.
  static constexpr std::size_t kMaxFiles = 1u << 18;

  // reader reads one file (default: TagLib).
  explicit TagCache(Reader reader = ReadTrackInfo);

  // The information of path, read through the reader on the first call for
  // that exact name (names are compared byte for byte) and from memory after.
  // The reference is valid until the next Lookup or Clear.
  const TrackInfo& Lookup(std::string_view path);

  // The same, through slot: while slot holds path's record it is answered
  // from there, else as above and slot is set to hold it.
  // REQUIRES: slot was only ever given to this cache's Lookup, always with
  // this same path (the slot belongs to that one name).
  const TrackInfo& Lookup(std::string_view path, Slot& slot) {
    if (slot.generation_ == generation_) return *slot.info_;
    return Fill(path, slot);
  }

  // Turns reading ahead on: the files named to ReadAhead are then read on a
  // thread of its own, and a Lookup takes in what that thread has read
  // before it reads a file itself. REQUIRES: the reader is safe to call on
  // two threads at once (TagLib is, for different files).
  void EnableReadAhead();
  bool reads_ahead() const { return read_ahead_ != nullptr; }
  // Queues paths for the read-ahead thread, if it is on.
  void ReadAhead(std::vector<std::string> paths);

  // True when path has been read and is held.
  bool Contains(std::string_view path) const;

  std::size_t size() const { return entries_.size(); }
  // Forgets every record; every Slot stops holding one.
  void Clear();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, TrackInfo, Hash, std::equal_to<>>;

  // Looks path up by name and makes slot hold its record.
  const TrackInfo& Fill(std::string_view path, Slot& slot);
  // Keeps the read-ahead thread's records of names not held yet; true when
  // it kept any.
  bool TakeReadAhead();
  // Holds info as path's record; the held iterator. REQUIRES: path not held.
  Map::iterator Keep(std::string path, TrackInfo info);

  Reader reader_;
  Map entries_;
  // Bumped by every Clear, so Slots set before it no longer match. 64 bits:
  // it never wraps around to a value an old Slot holds.
  std::uint64_t generation_ = 1;
  // The record the last Lookup by name found: a page asks several fields of
  // one file in a row, and comparing the name is cheaper than hashing it.
  // The name views the map's own key; both are null after a Clear.
  std::string_view last_name_;
  const TrackInfo* last_info_ = nullptr;
  std::unique_ptr<TagReadAhead> read_ahead_;  // null while reading ahead is off
};

}  // namespace host
