// Every limit of the server's connection handling, in one place. The server is
// one thread shared with the player, so each limit exists to keep a client
// (slow, silent, or hostile) from holding that thread or its resources.
#pragma once

#include <cstddef>
#include <cstdint>

namespace server_limits {

// Connections the listen queue holds before the next accept event takes one.
// The server accepts one connection per event, so a burst of clients (a few
// browsers, each opening several connections at once) must wait in the kernel
// rather than be refused and retried a second later; beyond this the
// connection cap decides anyway.
constexpr int kListenBacklog = 128;

// Bytes of request headers read at most. The request text the commands see
// is its first 2511 bytes, but the header lines after them are read on (and
// dropped) up to this many bytes, because the lines that tell a page of
// another site from a script may come after a padded address: a header
// block that does not fit is refused, as it cannot be judged. Browsers keep
// their request headers far below this, cookies included.
constexpr std::size_t kMaxHeaderBytes = 32 * 1024;

// Client connections held open at once. One more accepted connection closes
// the oldest that has not yet sent a whole request. Each costs a descriptor
// and a request buffer.
constexpr std::size_t kMaxConnections = 256;

// Time from accept to the end of the request headers. A connection that sent
// nothing by then is closed; one that sent part of a request is answered from
// what it sent.
constexpr std::int64_t kHeaderTimeoutMs = 10000;

// Time a client may take without reading any of its answer before it is
// dropped. Every piece it reads starts the time again.
constexpr std::int64_t kSendTimeoutMs = 30000;

// After the answer is sent and the sending side shut down, what the client
// still sends is read and dropped for at most this long (or this many bytes),
// so that closing does not reset a connection with unread data, which would
// cost the client the end of its answer.
constexpr std::int64_t kDrainTimeoutMs = 2000;
constexpr std::size_t kMaxDrainBytes = 256 * 1024;

// When accepting fails for want of descriptors and no connection can be
// closed to make room, accept events rest this long, so the failure does not
// repeat without end.
constexpr std::int64_t kAcceptRetryMs = 1000;

}  // namespace server_limits

// The limits one connection table applies; tests shorten the times.
struct ServerLimits {
  std::size_t max_connections = server_limits::kMaxConnections;
  std::int64_t header_timeout_ms = server_limits::kHeaderTimeoutMs;
  std::int64_t send_timeout_ms = server_limits::kSendTimeoutMs;
  std::int64_t drain_timeout_ms = server_limits::kDrainTimeoutMs;
  std::size_t max_drain_bytes = server_limits::kMaxDrainBytes;
};
