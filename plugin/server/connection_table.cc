#include "plugin/server/connection_table.h"

#include <iterator>
#include <utility>

#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/socket.h"
#include "plugin/server/connection.h"
#include "plugin/server/http_request.h"

// Counts the table's calls on the stack; when the outermost returns, the
// connections closed meanwhile are freed. So a connection closed by a nested
// event (a handler that runs a modal loop) stays alive until its own call
// has returned.
class ConnectionTable::Scope {
 public:
  explicit Scope(ConnectionTable& table) : table_(table) { ++table_.depth_; }
  ~Scope() {
    if (--table_.depth_ == 0) table_.FreeClosed();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  ConnectionTable& table_;
};

namespace {

// An event stream's comment line, which its clients ignore.
constexpr std::string_view kHeartbeat = ": heartbeat\n\n";

}  // namespace

ConnectionTable::ConnectionTable() = default;

ConnectionTable::~ConnectionTable() { CloseAll(); }

void ConnectionTable::Attach(HWND window, UINT message, ServeFn serve) {
  window_ = window;
  message_ = message;
  serve_ = std::move(serve);
}

void ConnectionTable::SetServe(ServeFn serve) { serve_ = std::move(serve); }

void ConnectionTable::Adopt(SOCKET s) {
  Scope scope(*this);
  if (s == INVALID_SOCKET) return;
  if (window_ == nullptr || !serve_) {
    platform::CloseSocket(s);
    return;
  }
  const std::int64_t now = NowMs();
  if (open_.size() >= limits_.max_connections) {
    // Only an idle connection that has not sent its whole request yet gives
    // way: a draining one has its answer out, and closing it while its client
    // still sends would reset the end of that answer away; one that sent a
    // byte a moment ago is about to send the rest.
    auto idle = OldestIdle(now);
    if (idle == open_.end()) {
      platform::CloseSocket(s);
      return;
    }
    Close(idle);
  }
  // Writes are selected too: an answer the socket cannot take at once is
  // finished on write events. Close events bring the end of a client's
  // stream.
  if (platform::AsyncSelect(s, window_, message_,
                            platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE) != 0) {
    platform::CloseSocket(s);
    return;
  }
  open_.push_back(std::make_unique<Connection>(s, next_serial_++, platform::PeerAddress(s), now));
  auto it = std::prev(open_.end());
  (*it)->UseSpareBuffer(&spare_answer_);
  by_socket_[s] = it;
  // A client usually sends its request right after connecting, so it is
  // mostly here already: reading it now serves it without waiting for the
  // read event, and spares the socket's watch when it is closed at once.
  // The header timeout (from now) is needed only when it is not.
  Read(it);
  if ((*it)->phase() == Connection::Phase::kReading) ArmTimer(**it, limits_.header_timeout_ms);
}

void ConnectionTable::OnEvent(SOCKET s, unsigned event) {
  Scope scope(*this);
  auto found = by_socket_.find(s);
  if (found == by_socket_.end()) return;
  List::iterator it = found->second;
  Connection& connection = **it;
  bool readable = event == platform::FD_READ || event == platform::FD_CLOSE;

  switch (connection.phase()) {
    case Connection::Phase::kReading:
      if (readable) Read(it);
      return;
    case Connection::Phase::kSending:
      // What the client sends meanwhile waits for the drain.
      if (event == platform::FD_WRITE) {
        bool progressed = false;
        Connection::Progress progress = Send(connection, &progressed);
        AfterSend(it, progress, progressed);
      }
      return;
    case Connection::Phase::kDraining:
      if (readable) Drain(it);
      return;
    case Connection::Phase::kStreaming:
      if (event == platform::FD_WRITE) {
        bool progressed = false;
        if (Send(connection, &progressed) == Connection::Progress::kFailed) Close(it);
        return;
      }
      // A stream's client has nothing to say; its end (or an error, or a
      // flood) ends the stream.
      if (connection.Drain(limits_.max_drain_bytes) != Connection::Progress::kPending) Close(it);
      return;
    case Connection::Phase::kHeld:
      // What the client sends meanwhile waits for the drain; if it has gone,
      // the send after the wait finds out.
    case Connection::Phase::kClosed: return;
  }
}

void ConnectionTable::Read(List::iterator it) {
  switch ((*it)->ReadRequest(NowMs())) {
    case Connection::ReadResult::kWaiting: return;
    case Connection::ReadResult::kComplete: Serve(it); return;
    case Connection::ReadResult::kFailed: Close(it); return;
  }
}

void ConnectionTable::Serve(List::iterator it) {
  Connection& connection = **it;
  CancelTimer(connection);
  connection.BeginSending();
  std::int64_t hold_ms = 0;
  bool streams = false;
  bool logged = false;
  {
    HttpRequest request;
    connection.FillRequest(request, NowMs());
    if (serve_) serve_(request);
    hold_ms = request.holdMs;
    streams = request.streams;
    logged = request.logged;
  }
  if (connection.phase() == Connection::Phase::kClosed) return;  // closed meanwhile
  if (streams && connection.has_answer()) {
    connection.BeginStreaming();
    ++streams_;
    pending_bytes_ += connection.held_bytes();
    connection.last_progress_ms = NowMs();
    bool progressed = false;
    if (Send(connection, &progressed) == Connection::Progress::kFailed) {
      Close(it);
      return;
    }
    ArmTimer(connection, limits_.event_heartbeat_ms);
    return;
  }
  if (hold_ms > 0 && !connection.has_answer()) {
    // Not to be answered yet: it waits here, costing the thread nothing,
    // and is served again when its time comes.
    connection.Hold(NowMs(), logged);
    ArmTimer(connection, hold_ms);
    return;
  }
  // What the socket did not take at once is held here now.
  pending_bytes_ += connection.held_bytes();
  connection.last_progress_ms = NowMs();
  if (!connection.has_answer()) {
    // Nothing to send (no page for this request): close all the same.
    connection.BeginDraining();
    ArmTimer(connection, limits_.drain_timeout_ms);
    Drain(it);
    return;
  }
  bool progressed = false;
  Connection::Progress progress = Send(connection, &progressed);
  if (progress == Connection::Progress::kPending) {
    // The send timeout, for an answer the socket did not take at once.
    ArmTimer(connection, limits_.send_timeout_ms);
    DropStalledOver(it);
    return;
  }
  AfterSend(it, progress, progressed);
}

Connection::Progress ConnectionTable::Send(Connection& connection, bool* progressed) {
  const std::size_t before = connection.held_bytes();
  const Connection::Progress progress = connection.Send(progressed);
  pending_bytes_ -= before - connection.held_bytes();
  if (*progressed) connection.last_progress_ms = NowMs();
  return progress;
}

void ConnectionTable::DropStalledOver(List::iterator keep) {
  while (pending_bytes_ > limits_.max_pending_bytes) {
    auto stalled = open_.end();
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it == keep || (*it)->held_bytes() == 0) continue;
      if (stalled == open_.end() || (*it)->last_progress_ms < (*stalled)->last_progress_ms) {
        stalled = it;
      }
    }
    if (stalled == open_.end()) return;
    Close(stalled);
  }
}

void ConnectionTable::AfterSend(List::iterator it, Connection::Progress progress, bool progressed) {
  Connection& connection = **it;
  switch (progress) {
    case Connection::Progress::kPending:
      // The send timeout counts from the last byte the client took.
      if (progressed) ArmTimer(connection, limits_.send_timeout_ms);
      return;
    case Connection::Progress::kDone:
      // A client whose request ended cleanly and left nothing unread gets
      // its close at once, as a reference server does; any other lingers
      // until it has sent what it still had.
      // Closing sends the end of the answer as well, so only a client that
      // lingers needs the sending side shut down first.
      // One whose last read left nothing queued needs no read to know it
      // (as many system calls per answer as nginx, less this one).
      if (connection.read_to_the_end()) {
        Close(it);
        return;
      }
      if (connection.request_ended_cleanly()) {
        const Connection::Progress drained = connection.Drain(limits_.max_drain_bytes);
        if (drained != Connection::Progress::kPending || connection.drained() == 0) {
          Close(it);
          return;
        }
        connection.ShutDownSending();
        ArmTimer(connection, limits_.drain_timeout_ms);
        return;
      }
      connection.ShutDownSending();
      ArmTimer(connection, limits_.drain_timeout_ms);
      Drain(it);
      return;
    case Connection::Progress::kFailed: Close(it); return;
  }
}

void ConnectionTable::Drain(List::iterator it) {
  Connection& connection = **it;
  if (connection.Drain(limits_.max_drain_bytes) != Connection::Progress::kPending) Close(it);
}

void ConnectionTable::Close(List::iterator it) {
  Connection& connection = **it;
  if (connection.phase() == Connection::Phase::kClosed) return;
  by_socket_.erase(connection.sock());
  CancelTimer(connection);
  pending_bytes_ -= connection.held_bytes();
  if (connection.phase() == Connection::Phase::kStreaming) --streams_;
  connection.Close();
  closed_.splice(closed_.end(), open_, it);
}

bool ConnectionTable::CloseOldestIdle() {
  Scope scope(*this);
  auto idle = OldestIdle(NowMs());
  if (idle == open_.end()) return false;
  Close(idle);
  return true;
}

ConnectionTable::List::iterator ConnectionTable::OldestIdle(std::int64_t now_ms) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    const Connection& connection = **it;
    // A held request gives way like one still reading: it has waited at
    // least as long since its last byte, and is a guesser's.
    const bool waiting = connection.phase() == Connection::Phase::kReading ||
                         connection.phase() == Connection::Phase::kHeld;
    if (waiting && now_ms - connection.last_activity_ms() >= limits_.idle_ms) {
      return it;
    }
  }
  return open_.end();
}

std::int64_t ConnectionTable::NowMs() {
  const platform::MessageLoop* loop = platform::MessageLoop::Current();
  return loop != nullptr ? loop->NowMs() : platform::SteadyClock::Instance().NowMs();
}

void ConnectionTable::CloseAll() {
  Scope scope(*this);
  while (!open_.empty()) Close(open_.begin());
}

void ConnectionTable::ArmTimer(Connection& connection, std::int64_t delay_ms) {
  CancelTimer(connection);
  platform::MessageLoop* loop = platform::MessageLoop::Current();
  if (loop == nullptr) return;
  SOCKET s = connection.sock();
  std::uint64_t serial = connection.serial();
  connection.timer_loop = loop;
  connection.timer_id = loop->AddTimer(delay_ms, [this, s, serial] { OnTimer(s, serial); });
}

void ConnectionTable::CancelTimer(Connection& connection) {
  // A loop that is no longer this thread's has taken its timers with it.
  if (connection.timer_loop != nullptr &&
      connection.timer_loop == platform::MessageLoop::Current()) {
    connection.timer_loop->CancelTimer(connection.timer_id);
  }
  connection.timer_loop = nullptr;
  connection.timer_id = 0;
}

void ConnectionTable::OnTimer(SOCKET s, std::uint64_t serial) {
  Scope scope(*this);
  auto found = by_socket_.find(s);
  if (found == by_socket_.end()) return;
  List::iterator it = found->second;
  Connection& connection = **it;
  if (connection.serial() != serial) return;
  connection.timer_loop = nullptr;  // it has fired
  connection.timer_id = 0;

  if (connection.phase() == Connection::Phase::kReading && !connection.received().empty()) {
    // The headers never ended: answer what came, as a single read would have.
    Serve(it);
    return;
  }
  if (connection.phase() == Connection::Phase::kHeld) {
    Serve(it);  // its wait is over
    return;
  }
  if (connection.phase() == Connection::Phase::kStreaming) {
    Heartbeat(it);
    return;
  }
  // Silent since accept, not reading its answer, or not closing: drop it.
  Close(it);
}

void ConnectionTable::Broadcast(std::string_view bytes) {
  Scope scope(*this);
  for (auto it = open_.begin(); it != open_.end();) {
    auto current = it++;  // Close moves current out of open_
    Connection& connection = **current;
    if (connection.phase() != Connection::Phase::kStreaming) continue;
    if (connection.held_bytes() + bytes.size() > limits_.max_stream_pending_bytes) {
      Close(current);
      continue;
    }
    const std::size_t before = connection.held_bytes();
    connection.Append(bytes);
    pending_bytes_ += connection.held_bytes() - before;
    bool progressed = false;
    if (Send(connection, &progressed) == Connection::Progress::kFailed) Close(current);
  }
}

void ConnectionTable::Heartbeat(List::iterator it) {
  Connection& connection = **it;
  const std::int64_t now = NowMs();
  if (connection.held_bytes() > 0 &&
      now - connection.last_progress_ms >= limits_.event_heartbeat_ms) {
    Close(it);  // it has taken nothing for a whole heartbeat
    return;
  }
  if (connection.held_bytes() + kHeartbeat.size() > limits_.max_stream_pending_bytes) {
    Close(it);
    return;
  }
  const std::size_t before = connection.held_bytes();
  connection.Append(kHeartbeat);
  pending_bytes_ += connection.held_bytes() - before;
  // Only a client that takes nothing at all is judged by the next beat.
  if (before == 0) connection.last_progress_ms = now;
  bool progressed = false;
  if (Send(connection, &progressed) == Connection::Progress::kFailed) {
    Close(it);
    return;
  }
  ArmTimer(connection, limits_.event_heartbeat_ms);
}

void ConnectionTable::FreeClosed() { closed_.clear(); }
