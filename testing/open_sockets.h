// Test support: the sockets this process holds, to check that a listener was
// closed or not opened twice. Header only, no test framework needed.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <set>
#include <string>

namespace testing_support {

// The kernel's names ("socket:[inode]") of the sockets this process holds.
inline std::set<std::string> OpenSockets() {
  std::set<std::string> sockets;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return sockets;
  while (const dirent* entry = readdir(dir)) {
    char target[256];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (std::string(target).rfind("socket:", 0) == 0) sockets.insert(target);
  }
  closedir(dir);
  return sockets;
}

}  // namespace testing_support
