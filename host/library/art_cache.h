// The songs' pictures, read on a worker thread of the player's own priority
// (as the tag workers are) and kept by file name, so that the player's
// thread never waits on a file and a picture shown again costs no read.
//
// Thread: Find, Collect and the destructor on the player's thread; the reads
// on the worker, whose notify may be called there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host/library/picture_reader.h"

namespace host {

class ArtCache {
 public:
  using Reader = std::function<std::optional<Picture>(const std::string& path)>;
  // Called on the worker after a read, at most once until the next Collect:
  // a player posts itself a message, to take it in.
  using Notify = std::function<void()>;
  // The pictures kept, in bytes: a few dozen covers. Past it the ones found
  // longest ago go first (and are read again if asked for again).
  static constexpr std::size_t kMaxKeptBytes = 64 * 1024 * 1024;

  enum class Availability { kPending, kNone, kReady };
  struct Found {
    Availability status = Availability::kPending;
    std::shared_ptr<const Picture> picture;  // when ready
    std::uint64_t stamp = 0;                 // when ready: the bytes' hash
  };

  // Starts the worker. REQUIRES: reader may run on the worker while the
  // player's thread runs.
  explicit ArtCache(Reader reader, Notify notify = nullptr,
                    std::size_t max_kept_bytes = kMaxKeptBytes);
  // Stops the worker: a read under way is left to end on its own.
  ~ArtCache();
  ArtCache(const ArtCache&) = delete;
  ArtCache& operator=(const ArtCache&) = delete;

  // What is known of path's picture, after taking in the reads done; a
  // name neither read nor being read is queued (before those queued
  // earlier: the latest question is the one a person waits for).
  Found Find(const std::string& path);
  // Takes in the reads done; true when there were any.
  bool Collect();
  std::size_t kept_bytes() const { return kept_bytes_; }

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);
  void Keep(std::string path, std::optional<Picture> picture);

  std::shared_ptr<Shared> shared_;
  std::unordered_map<std::string, Found> found_;
  std::list<std::string> order_;            // names of found_, the oldest first
  std::unordered_set<std::string> queued_;  // asked and not yet taken in
  std::size_t kept_bytes_ = 0;
  std::size_t max_kept_bytes_;
};

}  // namespace host
