#include "host/tag_read_ahead.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace host {
namespace {

// Where the idle policy is refused, the lowest niceness, which on Linux is
// a thread's own.
constexpr int kFallbackNiceness = 19;

// The player's thread must never wait for the processor behind a read that
// only saves it work later: the idle policy runs this thread only when no
// other wants the processor.
void LowerThisThreadsPriority() {
  const sched_param param{};
  if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) return;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kFallbackNiceness);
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

void TagReadAhead::ReadElsewhere(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!queued_.empty()) read_elsewhere_.emplace(std::string(path));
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
    const bool skip = read_elsewhere_.erase(path) > 0;
    if (queued_.empty()) read_elsewhere_.clear();
    if (skip) continue;
    // The disk is read without the lock, so the player's thread never waits
    // for it.
    lock.unlock();
    TrackInfo info = reader_(path);
    lock.lock();
    read_.emplace_back(std::move(path), std::move(info));
  }
}

}  // namespace host
