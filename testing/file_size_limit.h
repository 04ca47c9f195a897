// Test support: a write that fails half-way, as on a full disk, for root too.
// Header only, no test framework needed.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace testing_support {

// While it lives, this process cannot make any file larger than max_bytes:
// a write past that fails with EFBIG instead of raising SIGXFSZ, which is
// ignored meanwhile. The old limit and the old SIGXFSZ action come back when
// the object goes, whether the test passed or not.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t max_bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_limit_) != 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (sigaction(SIGXFSZ, &ignore, &saved_action_) != 0) return;
    rlimit small = saved_limit_;
    small.rlim_cur = static_cast<rlim_t>(max_bytes);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
      sigaction(SIGXFSZ, &saved_action_, nullptr);
      return;
    }
    active_ = true;
  }
  ~FileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_limit_);
    sigaction(SIGXFSZ, &saved_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set; nothing was changed then.
  bool active() const { return active_; }

 private:
  rlimit saved_limit_{};
  struct sigaction saved_action_ {};
  bool active_ = false;
};

}  // namespace testing_support
