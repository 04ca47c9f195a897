// Every limit of the server's connection handling, in one place. The server is
// one thread shared with the player, so each limit exists to keep a client
// (slow, silent, or hostile) from holding that thread or its resources.
#pragma once

#include <cstddef>
#include <cstdint>

namespace server_limits {

// Connections the listen queue holds before the next accept event takes one.
// The server accepts one connection per event, so a burst of clients (a
// thousand at once, or a few browsers each opening several) must wait in the
// kernel rather than be refused and retried a second later; beyond this the
// connection cap decides anyway. The kernel cuts it to its own maximum.
constexpr int kListenBacklog = 1024;

// Bytes of request headers read at most. The request text the commands see
// is its first 2511 bytes, but the header lines after them are read on (and
// dropped) up to this many bytes, because the lines that tell a page of
// another site from a script may come after a padded address: a header
// block that does not fit is refused, as it cannot be judged. Browsers keep
// their request headers far below this, cookies included.
constexpr std::size_t kMaxHeaderBytes = 32 * 1024;

// Client connections held open at once: as many as the descriptor limit
// leaves room for (descriptor_limit.h), the soft limit raised to the hard one
// at start-up. Each costs a descriptor and a request buffer.
//
// Descriptors kept for everything but client connections: the listener, the
// message loop's own, the response, log and stylesheet files, the player's
// tag reads and audio output. With them kept free, the table is full before
// descriptors run out, so an accept never fails for want of one.
constexpr std::size_t kDescriptorReserve = 128;
// The most connections held whatever the limit allows, so memory for their
// requests (up to kMaxHeaderBytes each while they read) and kernel buffers
// stays bounded: 128 MB of headers at the very worst.
constexpr std::size_t kMaxConnectionsCeiling = 4096;
// The fewest, however low the descriptor limit (the reserve is then a hope).
constexpr std::size_t kMinConnections = 16;
// The cap when the descriptor limit cannot be read.
constexpr std::size_t kMaxConnections = 256;

// When the table is full, a connection still reading its request gives way
// to a newcomer only once it has been quiet this long (no byte since it was
// accepted or since its last one); the oldest idle one (in accept order)
// goes first. One that sent a byte within this time, or has only just been
// accepted, is about to send the rest and is never closed for another.
// When no connection is idle the newcomer is closed instead.
constexpr std::int64_t kIdleMs = 1000;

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

// Bytes held in memory at once for answers their clients have not taken yet
// (what the kernel took is not counted: it is the kernel's). Past it the
// connection whose client has taken nothing for the longest is dropped,
// again until the answers held fit, so clients that never read cannot make
// the player grow without end. The newest answer is always kept whole.
constexpr std::size_t kMaxPendingAnswerBytes = 64 * 1024 * 1024;
// The largest buffer of a held answer that is kept for the next one
// (Connection::UseSpareBuffer): the 100,000-entry XML playlist page fits.
constexpr std::size_t kMaxSpareAnswerBytes = 32 * 1024 * 1024;

// When accepting fails for want of descriptors and no connection can be
// closed to make room, accept events rest this long, so the failure does not
// repeat without end.
constexpr std::int64_t kAcceptRetryMs = 1000;

// Event streams (the events command): each holds a connection open for as
// long as its client listens, so a handful of remotes is what they are
// for; a script that opens them in a loop must not take every descriptor.
constexpr std::size_t kMaxEventStreams = 16;
// A comment line on every stream this often, so that proxies and phones do
// not take a quiet stream for a dead one, and a client gone without a word
// is found by the send that fails.
constexpr std::int64_t kEventHeartbeatMs = 15000;
// What a stream may hold unsent for a client that does not read: a few
// dozen events. Past it the stream is dropped; its client reconnects and
// starts from the state as it is then, which is all an event carries.
constexpr std::size_t kMaxStreamPendingBytes = 64 * 1024;

// Password guessing. Every login attempt costs a password hash of several
// milliseconds on the player's thread, which every other client waits for,
// so guessers are slowed per address and held, all together, to a small
// share of the thread. The connection of an attempt that must wait waits in
// the connection table; the thread goes on serving the others.
//
// Attempts from one address that may fail in a row without any delay: a
// browser's first login is a challenge and then the credentials, and a
// person may mistype a few times.
constexpr int kFreeLoginFailures = 5;
// After those, each further attempt from the address waits this long after
// the one before, doubling with every failure up to kMaxLoginDelayMs: a
// guesser gets two guesses a minute, a person who mistyped waits a second.
constexpr std::int64_t kFirstLoginDelayMs = 1000;
constexpr std::int64_t kMaxLoginDelayMs = 30000;
// Attempts judged per second, at most, from all the addresses being
// delayed together (and from addresses the table has no room for), with a
// burst of as many: with two hashes at most per attempt, guessers take no
// more than about a twentieth of the thread, however many there are.
// Addresses that are not guessing are never held to it.
constexpr int kLoginChecksPerSecond = 5;
constexpr int kLoginCheckBurst = 5;
// An address's failures are forgotten once it has made no attempt for this
// long, and at once when it logs in.
constexpr std::int64_t kLoginFailureMemoryMs = 15 * 60 * 1000;
// Addresses whose failures are kept. Past it, an attempt from an address not
// kept counts as a guesser's (held to the shared rate), so that a guesser
// with many addresses cannot have each one's free attempts without end.
constexpr std::size_t kMaxGuardedAddresses = 1024;

}  // namespace server_limits

// The limits a LoginGuard applies; tests shorten the times.
struct LoginLimits {
  int free_failures = server_limits::kFreeLoginFailures;
  std::int64_t first_delay_ms = server_limits::kFirstLoginDelayMs;
  std::int64_t max_delay_ms = server_limits::kMaxLoginDelayMs;
  int checks_per_second = server_limits::kLoginChecksPerSecond;
  int check_burst = server_limits::kLoginCheckBurst;
  std::int64_t memory_ms = server_limits::kLoginFailureMemoryMs;
  std::size_t max_addresses = server_limits::kMaxGuardedAddresses;
};

// The limits one connection table applies; tests shorten the times.
struct ServerLimits {
  std::size_t max_connections = server_limits::kMaxConnections;
  std::int64_t idle_ms = server_limits::kIdleMs;
  std::int64_t header_timeout_ms = server_limits::kHeaderTimeoutMs;
  std::int64_t send_timeout_ms = server_limits::kSendTimeoutMs;
  std::int64_t drain_timeout_ms = server_limits::kDrainTimeoutMs;
  std::size_t max_drain_bytes = server_limits::kMaxDrainBytes;
  std::size_t max_pending_bytes = server_limits::kMaxPendingAnswerBytes;
  std::size_t max_event_streams = server_limits::kMaxEventStreams;
  std::int64_t event_heartbeat_ms = server_limits::kEventHeartbeatMs;
  std::size_t max_stream_pending_bytes = server_limits::kMaxStreamPendingBytes;
};
