// Tags and lengths, read once per file name and kept, so a page of thousands
// of entries, asking several fields of each, reads every file at most once.
//
// Thread: the player's user-interface thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/library/tag_read_ahead.h"
#include "host/library/tag_reader.h"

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
  // The reference is valid until the next Lookup, Collect or Clear.
  //
  // While reading ahead is on, no file is read on the calling thread: a name
  // not held yet is asked of the workers before everything queued, and
  // waited for a moment (kWaitMs, and at most kWaitBudgetMs in every
  // kWaitWindowMs, so a page of thousands of unread files cannot add up the
  // waits; a name a wait ran out for once is not waited for again); still
  // unread, it is answered with unknown() (empty tags, length -1), which is
  // not kept: a later Lookup gives the file's own once read.
  const TrackInfo& Lookup(std::string_view path);

  // The same, through slot: while slot holds path's record it is answered
  // from there, else as above and slot is set to hold it.
  // REQUIRES: slot was only ever given to this cache's Lookup, always with
  // this same path (the slot belongs to that one name).
  const TrackInfo& Lookup(std::string_view path, Slot& slot) {
    if (slot.generation_ == generation_) return *slot.info_;
    return Fill(path, slot);
  }

  // Has the processor fetch the start of the record slot holds into its
  // cache (the lines of its first three texts, which most pages show), for
  // a Lookup through slot soon after; nothing when slot holds none. Always
  // inline: a call whose only effect is a prefetch counts as pure to gcc,
  // which drops it.
  [[gnu::always_inline]] void Prefetch(const Slot& slot) const {
    if (slot.generation_ != generation_) return;
    const char* const start = reinterpret_cast<const char*>(slot.info_);
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kTexts = 3 * sizeof(std::string);
    for (std::size_t at = 0; at < kTexts + kLine - 1; at += kLine) __builtin_prefetch(start + at);
  }

  static constexpr std::chrono::milliseconds kWaitMs{10};
  static constexpr std::chrono::milliseconds kWaitBudgetMs{10};
  static constexpr std::chrono::milliseconds kWaitWindowMs{100};

  // What a file not read yet is taken to hold: nothing, and an unknown length.
  static const TrackInfo& unknown();

  // Turns reading ahead on: files are then read only on workers of their own
  // (tag_read_ahead.h), those named to ReadAhead ahead of the pages, and a
  // Lookup takes in what they have read. notify is called on a worker when
  // reads wait to be taken in (see TagReadAhead::Notify). REQUIRES: the
  // reader is safe to call on several threads at once (TagLib is, for
  // different files).
  void EnableReadAhead(TagReadAhead::Notify notify = nullptr);
  bool reads_ahead() const { return read_ahead_ != nullptr; }
  // Queues paths for the workers, if reading ahead is on.
  void ReadAhead(std::vector<std::string> paths);
  // Takes in what the workers have read; true when anything new is held.
  bool Collect();
  // Whether a worker is reading a file now.
  bool reads_under_way() const { return read_ahead_ && read_ahead_->reads_under_way(); }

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
  // Asks the workers for path and waits for it within the wait budget; the
  // record, or null while it is still unread.
  const TrackInfo* ReadElsewhere(std::string_view path);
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
  // Names a wait has run out for, still unread: a file that held a worker
  // past the wait once (a huge one) is not waited for again, so asking
  // about it again and again costs no waits at all. Forgotten once read.
  std::unordered_set<std::string, Hash, std::equal_to<>> waited_out_;
  static constexpr std::size_t kMaxWaitedOut = 4096;
  // The wait budget's window: when it began and how much of it was spent.
  std::chrono::steady_clock::time_point window_start_{};
  std::chrono::steady_clock::duration window_spent_{};
};

}  // namespace host
