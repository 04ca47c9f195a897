// Test support: a small file system of its own (tmpfs) on a folder, so that a
// test can fill it up or make it read-only as a real disk is, for root too
// (to whom a file's mode forbids nothing). It is mounted in a mount
// namespace private to the thread that makes it and the threads that thread
// starts after, so nothing outside the test sees it, and it goes with the
// object (or the process). Header only, no test framework needed.
//
// Mounting needs CAP_SYS_ADMIN (root): ok() is false otherwise, and the
// test should skip itself.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

class ScratchFileSystem {
 public:
  // Mounts a file system of bytes (rounded up to pages) on folder, which
  // REQUIRES: exists and is empty.
  ScratchFileSystem(std::string folder, std::size_t bytes) : folder_(std::move(folder)) {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return;
    // What is mounted from here on stays in this namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    options_ = "size=" + std::to_string(bytes) + ",mode=0755";
    ok_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) == 0;
  }
  ~ScratchFileSystem() {
    if (ok_) umount2(folder_.c_str(), MNT_DETACH);
  }
  ScratchFileSystem(const ScratchFileSystem&) = delete;
  ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

  bool ok() const { return ok_; }
  const std::string& folder() const { return folder_; }

  // Makes it read-only, or writable again. Making it read-only fails
  // (EBUSY) while a file in it is open for writing, as for a real disk.
  bool SetReadOnly(bool read_only) {
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (read_only ? MS_RDONLY : 0);
    return ok_ && mount("tmpfs", folder_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
  }

  // Fills what room is left with the file filler (in the folder), so the
  // next write that needs a block fails with ENOSPC; true once it is full.
  bool Fill(const std::string& filler) {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'f');
    ssize_t wrote = 0;
    while ((wrote = write(fd, block.data(), block.size())) > 0) {
    }
    const bool full = wrote < 0 && errno == ENOSPC;
    close(fd);
    return full;
  }

 private:
  const std::string folder_;
  std::string options_;
  bool ok_ = false;
};

}  // namespace testing_support
