// Tells whether the file at one path may have changed since the watch was
// armed, at the cost of one non-blocking read of a kernel notification queue
// (inotify) in place of a walk of the path for a stat. For copies and open
// files kept from one answer to the next: a stat of a file just written
// costs several times the read.
//
// A change is anything written to the file the path names (links followed)
// or done to its attributes, and anything done to the name in its folder: a
// file put at the name, the file renamed away, replaced by a rename or
// deleted, or the folder itself moved or deleted. A change higher up the
// path (a folder above renamed, a link above pointed elsewhere) is not seen;
// nor is one on a file system whose changes the kernel may not report
// (network and user-space file systems), which is why Arm refuses those: a
// caller then stats as before.
//
// Thread: one at a time. Not copyable. Holds one descriptor while armed.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class PathWatch {
 public:
  PathWatch() = default;
  ~PathWatch();
  PathWatch(const PathWatch&) = delete;
  PathWatch& operator=(const PathWatch&) = delete;

  // Starts watching path anew, dropping any earlier watch: every change from
  // now on counts. False (and nothing watched) when path names no regular
  // file, its file system is not one whose changes are reported, or the
  // kernel's limit on watches is reached. Arm before looking at the file, so
  // that a change made while looking shows at the next Unchanged.
  bool Arm(const char* path);

  // True while armed and nothing has changed since. Reads what the kernel
  // queued: once a change is seen, stays false until the next Arm.
  bool Unchanged();

  // Arm for a holder that keeps the file open and writes it itself: the
  // holder's writes raise nothing, so a write costs no look afterwards
  // (bench/run.sh, "system calls per answer": one read of the queue per
  // answer less). Writes by others count when they close the file (every
  // write through a file opened and closed again, as an append is); one that
  // keeps it open and writes shows at its close. Every other change counts
  // as with Arm.
  bool ArmForHolder(const char* path);

  // Stops watching and gives the descriptor back.
  void Disarm();

  bool armed() const { return fd_ >= 0; }

 private:
  bool ArmWith(const char* path, std::uint32_t file_events);
  // Takes what is queued; false once a change is among it (or the queue
  // cannot be read).
  bool ReadQueue();

  int fd_ = -1;
  int file_watch_ = -1;
  int folder_watch_ = -1;
  std::string name_;  // the path's last part, as the folder's events name it
  bool changed_ = true;
};

}  // namespace platform
