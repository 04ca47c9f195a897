// Reads files' tags on a thread of its own, ahead of the pages that will ask
// for them. A library of thousands of files takes seconds to read (far more
// from a cold disk); read on the player's thread at the first playlist page,
// that would freeze the player, its web remote and its playback clock.
//
// Thread: Add, ReadElsewhere and TakeRead are called from one thread, the
// player's; the reads run on the read-ahead thread, which gets the processor
// only when nothing else wants it, so it never slows the player down.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/tag_reader.h"

namespace host {

class TagReadAhead {
 public:
  using Reader = std::function<TrackInfo(const std::string& path)>;
  using Read = std::pair<std::string, TrackInfo>;  // a file name and what it holds

  // Starts the thread, which waits for names. REQUIRES: reader is safe to
  // call on that thread while the player's thread calls it too.
  explicit TagReadAhead(Reader reader);
  // Stops the thread: a read under way is finished, names not yet read are
  // dropped, and what was read and not taken is freed.
  ~TagReadAhead();
  TagReadAhead(const TagReadAhead&) = delete;
  TagReadAhead& operator=(const TagReadAhead&) = delete;

  // Queues paths to be read, in their order, after those queued before.
  void Add(std::vector<std::string> paths);
  // Tells that path was read elsewhere (the player read it itself, because
  // a page wanted it before this thread came to it): a queued path is then
  // not read again here.
  void ReadElsewhere(std::string_view path);
  // What has been read since the last call, in the order it was queued.
  std::vector<Read> TakeRead();

 private:
  void Run();

  Reader reader_;
  std::mutex mutex_;
  std::condition_variable wake_;  // names queued, or stopping
  std::deque<std::string> queued_;
  // Queued names read elsewhere, skipped when their turn comes; emptied
  // whenever the queue runs empty, so names never queued do not pile up.
  std::unordered_set<std::string> read_elsewhere_;
  std::vector<Read> read_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace host
