#include "host/library/tag_read_ahead.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace host {
namespace {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

}  // namespace

struct TagReadAhead::Shared {
  explicit Shared(Reader r, Notify n) : reader(std::move(r)), notify(std::move(n)) {}

  const Reader reader;
  const Notify notify;
  std::mutex mutex;
  std::condition_variable wake;  // names queued, or stopping
  std::condition_variable done;  // a read ended, or a worker left
  std::deque<std::string> demanded;
  std::deque<std::string> queued;
  // Names in either queue and not yet taken by a worker; a name popped that
  // is not here was taken through the other queue already.
  NameSet wanted;
  // Names in the demanded queue: a page asks about a file again and again
  // (each field, each poll), and it is queued there once.
  NameSet demanded_names;
  NameSet reading;
  std::vector<Read> read;
  bool notified = false;  // notify was called and TakeRead has not run since
  bool stopping = false;
  std::size_t running = 0;  // workers that have not left
};

TagReadAhead::TagReadAhead(Reader reader, Notify notify, std::size_t workers,
                           std::size_t demand_workers)
    : shared_(std::make_shared<Shared>(std::move(reader), std::move(notify))) {
  shared_->running = workers + demand_workers;
  // Detached: a worker held for minutes by one file must not hold up the
  // player's stop. Each keeps the shared state alive as long as it runs.
  for (std::size_t i = 0; i < workers + demand_workers; ++i) {
    std::thread(&TagReadAhead::Run, shared_, /*demanded_only=*/i >= workers).detach();
  }
}

TagReadAhead::~TagReadAhead() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->stopping = true;
  shared_->demanded.clear();
  shared_->demanded_names.clear();
  shared_->queued.clear();
  shared_->wanted.clear();
  shared_->wake.notify_all();
  shared_->done.wait_for(lock, kStopWait, [this] { return shared_->running == 0; });
  shared_->read.clear();
}

void TagReadAhead::Add(std::vector<std::string> paths) {
  if (paths.empty()) return;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    for (std::string& path : paths) {
      if (shared_->reading.count(path) != 0 || !shared_->wanted.insert(path).second) continue;
      shared_->queued.push_back(std::move(path));
    }
  }
  shared_->wake.notify_all();
}

void TagReadAhead::Demand(std::string_view path) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->reading.count(path) != 0) return;
    for (const Read& done : shared_->read) {
      if (done.first == path) return;
    }
    if (!shared_->demanded_names.emplace(path).second) return;  // asked for already
    // Queued by Add already: the copy there is passed by when its turn comes.
    shared_->wanted.emplace(path);
    shared_->demanded.emplace_back(path);
  }
  // Every worker: one that reads only what pages wait for should take it,
  // even while the others are held.
  shared_->wake.notify_all();
}

bool TagReadAhead::WaitFor(std::string_view path, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  const auto pending = [&] {
    return shared_->wanted.count(path) != 0 || shared_->reading.count(path) != 0;
  };
  if (!pending()) {
    // Read already, perhaps between the caller's demand and this wait.
    for (const Read& done : shared_->read) {
      if (done.first == path) return true;
    }
    return false;
  }
  return shared_->done.wait_until(lock, deadline, [&] { return !pending(); });
}

std::vector<TagReadAhead::Read> TagReadAhead::TakeRead() {
  std::vector<Read> taken;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  taken.swap(shared_->read);
  shared_->notified = false;
  return taken;
}

bool TagReadAhead::reads_under_way() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return !shared_->reading.empty();
}

void TagReadAhead::Run(std::shared_ptr<Shared> shared, bool demanded_only) {
  std::unique_lock<std::mutex> lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] {
      return shared->stopping || !shared->demanded.empty() ||
             (!demanded_only && !shared->queued.empty());
    });
    if (shared->stopping) break;
    const bool demanded = !shared->demanded.empty();
    std::deque<std::string>& from = demanded ? shared->demanded : shared->queued;
    std::string path = std::move(from.front());
    from.pop_front();
    if (demanded) shared->demanded_names.erase(path);
    if (shared->wanted.erase(path) == 0) continue;  // taken through the other queue
    shared->reading.insert(path);
    // The disk is read without the lock, so the player's thread never waits
    // for it.
    lock.unlock();
    TrackInfo info = shared->reader(path);
    lock.lock();
    shared->reading.erase(path);
    if (shared->stopping) break;
    shared->read.emplace_back(std::move(path), std::move(info));
    shared->done.notify_all();
    if (shared->notify && !shared->notified) {
      shared->notified = true;
      shared->notify();  // a post to a window: quick, and safe under the lock
    }
  }
  --shared->running;
  shared->done.notify_all();
}

}  // namespace host
