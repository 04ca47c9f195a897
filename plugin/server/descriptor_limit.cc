#include "plugin/server/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>

#include "plugin/server/server_limits.h"

std::uint64_t RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  // No higher than the server can use: a soft limit in the millions makes
  // every program that closes "all descriptors" before it starts (a child
  // process, a helper) walk through all of them.
  const rlim_t wanted = static_cast<rlim_t>(server_limits::kMaxConnectionsCeiling +
                                            server_limits::kDescriptorReserve);
  const rlim_t target = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < target) {
    rlimit raised = limit;
    raised.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<std::uint64_t>(limit.rlim_cur);
}

std::size_t ConnectionCapFor(std::uint64_t descriptor_limit) {
  if (descriptor_limit == 0) return server_limits::kMaxConnections;
  const std::uint64_t room = descriptor_limit > server_limits::kDescriptorReserve
                                 ? descriptor_limit - server_limits::kDescriptorReserve
                                 : 0;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(room, server_limits::kMinConnections,
                                                            server_limits::kMaxConnectionsCeiling));
}
