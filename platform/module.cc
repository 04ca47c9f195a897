#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

namespace platform {
namespace {

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string ModulePath(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    return std::string();
  }
  // The loader keeps no name for the main program; the kernel knows it.
  if (map->l_name == nullptr || map->l_name[0] == '\0') return ExecutablePath();
  std::string path = map->l_name;
  if (path.front() != '/') {
    // Loaded by a relative name: anchor it, so the module's folder stays right
    // whatever folder the process moves to later. (The best we can do is the
    // current folder; a loader that changed folder since the load is rare.)
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return std::string();
    std::string absolute = cwd;
    if (absolute.back() != '/') absolute += '/';
    if (path.rfind("./", 0) == 0) path.erase(0, 2);
    path = absolute + path;
  }
  return path;
}

std::string ModuleFolder(const void* address) {
  const std::string path = ModulePath(address);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

}  // namespace platform
