// Reads files' tags on threads of their own, so that the player's thread
// never waits on a file: ahead of the pages that will ask for them (a library
// of thousands of files takes seconds to read, far more from a cold disk),
// and at once for a file a page wants now. One file can take minutes (a huge
// file of zeros named .mp3 is searched end to end for audio frames): it
// costs one worker that long, never the player, and the other workers read
// on.
//
// Thread: Add, Demand, WaitFor, TakeRead and reads_under_way are called from
// one thread, the player's; the reads run on the workers, at the player's
// own priority: a worker of lower priority that the scheduler sets aside
// while it holds what the player's thread needs next (the lock the reads
// are handed over under, the allocator's locks, a condition variable's own)
// holds the player up for as long as the machine stays busy. A few workers
// read only the files a page waits for, so that those are read even while
// every other worker is held in a huge file.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/library/tag_reader.h"

namespace host {

class TagReadAhead {
 public:
  using Reader = std::function<TrackInfo(const std::string& path)>;
  using Read = std::pair<std::string, TrackInfo>;  // a file name and what it holds
  // Called on a worker after each read, at most once until the next
  // TakeRead: a player posts itself a message, to take the reads in.
  using Notify = std::function<void()>;

  static constexpr std::size_t kWorkers = 3;        // ahead and demanded
  static constexpr std::size_t kDemandWorkers = 2;  // demanded only
  // How long a stop waits for reads under way before it leaves them to end
  // on their own (a worker that ends later frees what it used itself).
  static constexpr std::chrono::milliseconds kStopWait{500};

  // Starts the workers, which wait for names. REQUIRES: reader is safe to
  // call on several threads at once for different files, also while the
  // player's thread calls it.
  explicit TagReadAhead(Reader reader, Notify notify = nullptr, std::size_t workers = kWorkers,
                        std::size_t demand_workers = kDemandWorkers);
  // Stops the workers: names not yet read are dropped, reads under way are
  // waited for up to kStopWait, and what was read and not taken is freed.
  ~TagReadAhead();
  TagReadAhead(const TagReadAhead&) = delete;
  TagReadAhead& operator=(const TagReadAhead&) = delete;

  // Queues paths to be read, in their order, after those queued before. A
  // name queued or being read already is not queued twice.
  void Add(std::vector<std::string> paths);
  // Asks for path before everything queued by Add (demands are read in the
  // order they came); nothing when it is being read, or read and not taken.
  void Demand(std::string_view path);
  // Waits until path, queued or being read, has been read, or until
  // deadline; true when it has been (TakeRead then gives it, unless taken
  // already). False at once for a name neither queued, being read nor read
  // and not taken.
  bool WaitFor(std::string_view path, std::chrono::steady_clock::time_point deadline);
  // What has been read since the last call, in the order the reads ended.
  std::vector<Read> TakeRead();
  // Whether a worker is reading a file now.
  bool reads_under_way() const;

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared, bool demanded_only);

  // Shared with the workers, which may outlive this object (kStopWait).
  std::shared_ptr<Shared> shared_;
};

}  // namespace host
