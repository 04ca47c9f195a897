// How many client connections the process's descriptor limit leaves room
// for. The server holds one descriptor per connection, and everything else
// the player opens (files, the tag reader, the audio output) needs some too,
// so the cap keeps a reserve: the table fills up and makes room before an
// accept could fail for want of a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

// Raises the soft limit on open descriptors towards the hard one, no higher
// than the connection ceiling and its reserve need. Returns the soft limit
// in force afterwards, or 0 when it cannot be read. Call once, at start-up,
// on the player's thread.
std::uint64_t RaiseDescriptorLimit();

// The connection cap for a soft descriptor limit (0: unknown): the limit
// less server_limits::kDescriptorReserve, within
// [server_limits::kMinConnections, server_limits::kMaxConnectionsCeiling];
// server_limits::kMaxConnections when the limit is unknown.
std::size_t ConnectionCapFor(std::uint64_t descriptor_limit);
