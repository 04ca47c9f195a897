#include "plugin/server/connection.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/socket.h"
#include "platform/text.h"
#include "plugin/server/server_limits.h"

namespace {

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

bool HasHeaderEnd(const std::string& text, std::size_t from) {
  std::size_t start = from > 3 ? from - 3 : 0;
  // From line break to line break: memchr finds them far faster than a
  // byte-wise loop over every byte of the request.
  const char* const end = text.data() + text.size();
  for (const char* at = text.data() + start; at + 1 < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - 1 - at)));
    if (at == nullptr) return false;
    if (at[1] == '\n') return true;
    if (at + 2 < end && at[1] == '\r' && at[2] == '\n') return true;
  }
  return false;
}

bool EndsWithHeaderEnd(std::string_view text) {
  return text.ends_with("\n\n") || text.ends_with("\n\r\n");
}

bool AnnouncesBody(std::string_view text) {
  // Header lines start after a line break; the request line is not one.
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    const std::string_view line = text.substr(at + 1, text.find('\n', at + 1) - (at + 1));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    // By the name's length first: most lines are neither.
    if (name.size() == 17 && platform::EqualsNoCase(name, "Transfer-Encoding")) return true;
    if (name.size() != 14 || !platform::EqualsNoCase(name, "Content-Length")) continue;
    const std::size_t digit = line.find_first_not_of(" \t0", colon + 1);
    if (digit != std::string_view::npos && line[digit] >= '1' && line[digit] <= '9') return true;
  }
  return false;
}

Connection::Connection(SOCKET s, std::uint64_t serial, std::uint32_t peer_address,
                       std::int64_t now_ms)
    : sock_(s), serial_(serial), peer_address_(peer_address), last_activity_ms_(now_ms) {}

Connection::~Connection() { Close(); }

Connection::ReadResult Connection::ReadRequest(std::int64_t now_ms) {
  if (phase_ != Phase::kReading) return ReadResult::kWaiting;
  for (;;) {
    const std::size_t have = received_.size();
    // The request text is read whole; past it, only the rest of the header
    // lines, which may still say where the request comes from.
    const std::size_t limit = have < HttpRequest::kMaxRequestBytes ? HttpRequest::kMaxRequestBytes
                                                                   : server_limits::kMaxHeaderBytes;
    if (have >= limit) {
      headers_cut_ = true;
      return ReadResult::kComplete;
    }
    // Into a buffer of its own rather than room made in received_, which
    // would be filled with zeros first, thousands of bytes for every request.
    char chunk[4096];
    const std::size_t want = limit - have < sizeof chunk ? limit - have : sizeof chunk;
    ssize_t n = platform::Recv(sock_, chunk, want);
    int error = n < 0 ? platform::LastSocketError() : 0;
    if (n > 0) received_.append(chunk, static_cast<std::size_t>(n));

    if (n > 0) {
      last_activity_ms_ = now_ms;
      if (HasHeaderEnd(received_, have)) {
        request_ended_cleanly_ = EndsWithHeaderEnd(received_) && !AnnouncesBody(received_);
        // Fewer bytes than asked for: the read took everything queued.
        read_to_the_end_ = request_ended_cleanly_ && static_cast<std::size_t>(n) < want;
        return ReadResult::kComplete;
      }
      // Short of the request limit, the rest comes with a later read event;
      // past it, a long request is mostly here already.
      if (received_.size() < HttpRequest::kMaxRequestBytes) return ReadResult::kWaiting;
      continue;
    }
    if (n < 0 && WouldBlock(error)) return ReadResult::kWaiting;
    // The end of the client's stream: what came is the request, even nothing
    // at all (a client that ended its side may still read its answer). After
    // an error, what came is answered if there is any.
    return n < 0 && received_.empty() ? ReadResult::kFailed : ReadResult::kComplete;
  }
}

void Connection::FillRequest(HttpRequest& request, std::int64_t now_ms) {
  request.heldForMs = held_since_ms_ >= 0 && now_ms > held_since_ms_ ? now_ms - held_since_ms_ : 0;
  request.logged = logged_;
  request.sock = sock_;
  request.nPeerAddr = peer_address_;
  // The request is a terminated text of at most its limit: a NUL byte ends it.
  const std::string_view text =
      std::string_view(received_).substr(0, HttpRequest::kMaxRequestBytes);
  request.szRaw.assign(text.substr(0, text.find('\0')));
  request.headers = received_;
  request.headersCut = headers_cut_;
  request.sink = this;
}

void Connection::Deliver(std::string bytes) {
  if (has_answer_) return;
  answer_ = std::move(bytes);
  has_answer_ = true;
}

std::size_t Connection::SendAtOnce(std::string_view bytes) {
  std::size_t taken = 0;
  if (phase_ == Phase::kSending) {
    while (taken < bytes.size()) {
      ssize_t n = platform::Send(sock_, bytes.data() + taken, bytes.size() - taken);
      if (n <= 0) break;  // full for now, or failed: Send finds out which
      taken += static_cast<std::size_t>(n);
    }
  }
  return taken;
}

void Connection::DeliverBuffer(std::string& buffer, std::size_t start,
                               const std::shared_ptr<std::string>& home) {
  if (has_answer_) return;
  const std::string_view bytes = std::string_view(buffer).substr(start);
  const std::size_t taken = SendAtOnce(bytes);
  const std::size_t rest = bytes.size() - taken;
  // Kept whole, the buffer costs its room until the rest is out, in place of
  // its owner keeping it; a copy costs the rest on top. A small answer in a
  // large buffer is copied, so a client that reads slowly holds no more
  // than twice its answer.
  if (rest == 0 || bytes.size() < buffer.capacity() / 2) {
    DeliverRest(bytes.substr(taken));
    return;
  }
  has_answer_ = true;
  answer_.clear();
  answer_.swap(buffer);
  sent_ = start + taken;
  home_ = home;
}

void Connection::DeliverCopy(std::string_view bytes) {
  if (has_answer_) return;
  DeliverRest(bytes.substr(SendAtOnce(bytes)));
}

void Connection::DeliverRest(std::string_view rest) {
  has_answer_ = true;
  if (spare_ != nullptr && !rest.empty() && spare_->capacity() >= rest.size())
    answer_.swap(*spare_);
  answer_.assign(rest);
  sent_ = 0;
}

void Connection::BeginSending() {
  if (phase_ == Phase::kReading || phase_ == Phase::kHeld) phase_ = Phase::kSending;
}

void Connection::BeginStreaming() {
  if (phase_ != Phase::kSending) return;
  phase_ = Phase::kStreaming;
  // The request is done with; only the stream's bytes are kept.
  std::string().swap(received_);
}

void Connection::Append(std::string_view bytes) {
  if (phase_ != Phase::kStreaming) return;
  if (sent_ == answer_.size()) {
    answer_.clear();
    sent_ = 0;
  }
  answer_.append(bytes);
}

void Connection::Hold(std::int64_t now_ms, bool logged) {
  if (phase_ != Phase::kSending || has_answer_) return;
  phase_ = Phase::kHeld;
  if (held_since_ms_ < 0) held_since_ms_ = now_ms;
  logged_ = logged;
}

Connection::Progress Connection::Send(bool* progressed) {
  *progressed = false;
  if (phase_ != Phase::kSending && phase_ != Phase::kStreaming) {
    return phase_ == Phase::kClosed ? Progress::kFailed : Progress::kDone;
  }
  while (sent_ < answer_.size()) {
    ssize_t n = platform::Send(sock_, answer_.data() + sent_, answer_.size() - sent_);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      *progressed = true;
      continue;
    }
    if (n < 0 && WouldBlock(platform::LastSocketError())) return Progress::kPending;
    return Progress::kFailed;
  }
  if (phase_ == Phase::kStreaming) {
    // Kept for the next events, unless one of them made it large.
    if (answer_.capacity() > 4096) std::string().swap(answer_);
    answer_.clear();
    sent_ = 0;
    return Progress::kDone;
  }
  // Everything is with the kernel now; the memory can go, or wait for the
  // next held answer, or for the next page when it was a page's own buffer.
  if (const std::shared_ptr<std::string> home = home_.lock()) {
    if (home->capacity() < answer_.capacity()) home->swap(answer_);
  } else if (spare_ != nullptr && answer_.capacity() > spare_->capacity() &&
             answer_.capacity() <= server_limits::kMaxSpareAnswerBytes) {
    spare_->swap(answer_);
  }
  home_.reset();
  std::string().swap(answer_);
  EnterDraining();
  return Progress::kDone;
}

void Connection::BeginDraining() {
  EnterDraining();
  ShutDownSending();
}

void Connection::EnterDraining() {
  if (phase_ == Phase::kClosed || phase_ == Phase::kDraining) return;
  phase_ = Phase::kDraining;
  std::string().swap(received_);
}

void Connection::ShutDownSending() {
  if (phase_ != Phase::kDraining || sending_shut_down_) return;
  platform::Shutdown(sock_, platform::SD_SEND);
  sending_shut_down_ = true;
}

Connection::Progress Connection::Drain(std::size_t max_bytes) {
  if (phase_ != Phase::kDraining && phase_ != Phase::kStreaming) return Progress::kFailed;
  char scratch[2048];
  for (;;) {
    ssize_t n = platform::Recv(sock_, scratch, sizeof scratch);
    if (n > 0) {
      drained_ += static_cast<std::size_t>(n);
      if (drained_ > max_bytes) return Progress::kFailed;
      continue;
    }
    if (n == 0) return Progress::kDone;
    return WouldBlock(platform::LastSocketError()) ? Progress::kPending : Progress::kFailed;
  }
}

void Connection::Close() {
  if (sock_ != INVALID_SOCKET) {
    platform::CloseSocket(sock_);
    sock_ = INVALID_SOCKET;
  }
  phase_ = Phase::kClosed;
}
