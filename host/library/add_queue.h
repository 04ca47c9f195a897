// Adds that read the disk (a folder to scan, a playlist file to read), done on
// a thread of their own, so the player's thread never waits on a scan of a
// large library: the entries come back in batches as they are found, and the
// player appends them in the order the paths were added.
//
// Thread: Add, Take, Cancel and busy are called from one thread, the
// player's; the expansion runs on the queue's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class AddQueue {
 public:
  // Called on the queue's thread when entries wait to be taken, at most once
  // until the next Take: a player posts itself a message.
  using Notify = std::function<void()>;

  explicit AddQueue(Notify notify);
  // Stops: paths not yet expanded are dropped, the expansion under way ends
  // at its next entry or folder, and the thread is joined.
  ~AddQueue();
  AddQueue(const AddQueue&) = delete;
  AddQueue& operator=(const AddQueue&) = delete;

  // Queues path to be expanded as ExpandAddedPathInOrder does, at most
  // max_entries of it, after the paths queued before.
  void Add(std::string path, std::size_t max_entries);
  // The entries found since the last call, in order, at most max of them;
  // *more tells whether others still wait (the notice is not sent again for
  // them: the caller comes back).
  std::vector<std::string> Take(std::size_t max, bool* more);
  // Drops every queued path and every entry not taken; an expansion under
  // way stops at its next entry or folder, and what it still finds is
  // dropped.
  void Cancel();
  // True while a path is queued or being expanded, or entries wait to be
  // taken: a song added now must come after them.
  bool busy();
  // Waits at most timeout for every queued path to be expanded; true when
  // they all are (their entries then wait to be taken), false when an
  // expansion still goes on. For a short wait on the player's thread only:
  // a small playlist file is read in well under a millisecond.
  bool WaitUntilExpanded(std::chrono::steady_clock::duration timeout);

 private:
  void Run();

  const Notify notify_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable expanded_;  // an expansion ended with nothing queued
  std::deque<std::pair<std::string, std::size_t>> queued_;
  std::deque<std::string> found_;
  bool expanding_ = false;
  bool notified_ = false;
  // Bumped by Cancel: an expansion begun before it stops and its entries go.
  unsigned long long generation_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace host
