#include "host/library/add_queue.h"

#include <algorithm>
#include <utility>

#include "host/library/add_path.h"

namespace host {

AddQueue::AddQueue(Notify notify) : notify_(std::move(notify)), thread_([this] { Run(); }) {}

AddQueue::~AddQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    ++generation_;
    queued_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void AddQueue::Add(std::string path, std::size_t max_entries) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.emplace_back(std::move(path), max_entries);
  }
  wake_.notify_one();
}

std::vector<std::string> AddQueue::Take(std::size_t max, bool* more) {
  std::vector<std::string> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t count = std::min(max, found_.size());
  taken.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    taken.push_back(std::move(found_.front()));
    found_.pop_front();
  }
  *more = !found_.empty();
  // With more left the caller comes back; a notice is due again only once
  // everything has been taken.
  notified_ = *more;
  return taken;
}

void AddQueue::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
  queued_.clear();
  found_.clear();
}

bool AddQueue::busy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return expanding_ || !queued_.empty() || !found_.empty();
}

bool AddQueue::WaitUntilExpanded(std::chrono::steady_clock::duration timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return expanded_.wait_for(lock, timeout, [this] { return !expanding_ && queued_.empty(); });
}

void AddQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    auto [path, max_entries] = std::move(queued_.front());
    queued_.pop_front();
    const unsigned long long generation = generation_;
    expanding_ = true;
    lock.unlock();
    // The disk is read without the lock; each entry found is handed over
    // under it, unless a cancel or the stop came meanwhile, which is also
    // looked for before each folder is read.
    const auto cancelled = [&] {
      std::lock_guard<std::mutex> hold(mutex_);
      return generation != generation_;
    };
    ExpandAddedPathInOrder(
        path, max_entries,
        [&](std::string entry) {
          std::lock_guard<std::mutex> hold(mutex_);
          if (generation != generation_) return false;
          found_.push_back(std::move(entry));
          if (!notified_ && notify_) {
            notified_ = true;
            notify_();
          }
          return true;
        },
        cancelled);
    lock.lock();
    expanding_ = false;
    if (queued_.empty()) expanded_.notify_all();
  }
}

}  // namespace host
