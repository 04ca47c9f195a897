#include "host/tag_read_ahead.h"

#include <sys/resource.h>
#include <unistd.h>

namespace host {
namespace {

// Nice 10 on Linux, where niceness is a thread's own: the player's thread
// keeps its share of a processor the two have to share.
constexpr int kReadAheadNiceness = 10;

void LowerThisThreadsPriority() {
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kReadAheadNiceness);
}

}  // namespace

TagReadAhead::TagReadAhead(Reader reader) : reader_(std::move(reader)), thread_([this] { Run(); }) {}

TagReadAhead::~TagReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TagReadAhead::Add(std::vector<std::string> paths) {
  if (paths.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::string& path : paths) queued_.push_back(std::move(path));
  }
  wake_.notify_one();
}

std::vector<TagReadAhead::Read> TagReadAhead::TakeRead() {
  std::vector<Read> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  taken.swap(read_);
  return taken;
}

void TagReadAhead::Run() {
  LowerThisThreadsPriority();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    std::string path = std::move(queued_.front());
    queued_.pop_front();
    // The disk is read without the lock, so the player's thread never waits
    // for it.
    lock.unlock();
    TrackInfo info = reader_(path);
    lock.lock();
    read_.emplace_back(std::move(path), std::move(info));
  }
}

}  // namespace host
