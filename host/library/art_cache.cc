/*
 * Reads pictures on a background thread and keeps the results up to a byte limit. Find answers
 * from what is kept or queues the path; Run reads it and puts the result in the done list; Collect
 * moves finished results into the kept set through Keep. Only Shared crosses between the threads:
 * the kept set and its bookkeeping have no lock, so Find and Collect must not run at the same
 * time.
 */
#include "host/library/art_cache.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace host {

// The mutex guards the queue, the done list and both flags. The reader and notify are set before
// the thread starts and only read afterwards.
struct ArtCache::Shared {
  Reader reader;
  Notify notify;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> queue;
  std::vector<std::pair<std::string, std::optional<Picture>>> done;
  bool notified = false;
  bool stopping = false;
};

namespace {

// Depends on the bytes alone, so the same picture under two paths gets the same stamp.
std::uint64_t Hash(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

ArtCache::ArtCache(Reader reader, Notify notify, std::size_t max_kept_bytes)
    : shared_(std::make_shared<Shared>()), max_kept_bytes_(max_kept_bytes) {
  shared_->reader = std::move(reader);
  shared_->notify = std::move(notify);
  // Detached, holding the shared part: a read of a huge or hung file ends
  // on its own after the cache has gone.
  std::thread(&ArtCache::Run, shared_).detach();
}

// Does not wait for the thread: a read under way finishes by itself, and Run then drops its
// result.
ArtCache::~ArtCache() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->stopping = true;
  shared_->queue.clear();
  shared_->wake.notify_all();
}

void ArtCache::Run(std::shared_ptr<Shared> shared) {
  for (;;) {
    std::string path;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
      if (shared->stopping) return;
      path = std::move(shared->queue.front());
      shared->queue.pop_front();
    }
    // Read without the lock, so a slow file does not block Find or Collect.
    std::optional<Picture> picture = shared->reader(path);
    Notify notify;
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->stopping) return;
      shared->done.emplace_back(std::move(path), std::move(picture));
      // One notice covers all results until the next Collect clears the flag.
      if (!shared->notified) {
        shared->notified = true;
        notify = shared->notify;
      }
    }
    if (notify) notify();
  }
}

bool ArtCache::Collect() {
  std::vector<std::pair<std::string, std::optional<Picture>>> done;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    done.swap(shared_->done);
    shared_->notified = false;
  }
  for (auto& [path, picture] : done) {
    // Must come before the move below empties path. It also lets the path be queued again once its
    // entry has been dropped.
    queued_.erase(path);
    Keep(std::move(path), std::move(picture));
  }
  return !done.empty();
}

void ArtCache::Keep(std::string path, std::optional<Picture> picture) {
  Found found;
  found.status = picture ? Availability::kReady : Availability::kNone;
  if (picture) {
    found.stamp = Hash(picture->bytes);
    kept_bytes_ += picture->bytes.size();
    found.picture = std::make_shared<const Picture>(std::move(*picture));
  }
  auto [it, added] = found_.insert_or_assign(path, std::move(found));
  if (added) order_.push_back(std::move(path));
  // Drops the oldest first but keeps the newest even when it alone exceeds the limit. With a limit
  // of 100 and 60 and 30 kept, adding 50 makes 140; dropping the 60 leaves 80.
  while (kept_bytes_ > max_kept_bytes_ && order_.size() > 1) {
    auto oldest = found_.find(order_.front());
    if (oldest != found_.end() && oldest->second.picture) {
      kept_bytes_ -= oldest->second.picture->bytes.size();
    }
    if (oldest != found_.end()) found_.erase(oldest);
    order_.pop_front();
  }
}

ArtCache::Found ArtCache::Find(const std::string& path) {
  Collect();
  if (auto it = found_.find(path); it != found_.end()) return it->second;
  // Asking again while a read is pending queues nothing more.
  if (queued_.insert(path).second) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // The latest request is read first: A, B and C queued during a read are taken as C, B, A.
    shared_->queue.push_front(path);
    shared_->wake.notify_one();
  }
  return Found{};
}

}  // namespace host
