#include "platform/socket.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

#include "platform/message_loop.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr long kKnownEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE;

thread_local int last_error = 0;

// Stores errno for LastSocketError and passes the failed result on.
template <typename T>
T Fail(T result) {
  last_error = errno;
  return result;
}

// What AsyncSelect asked for, and which of those events may be posted now.
struct Selection {
  HWND hwnd;
  UINT msg;
  long mask;
  long armed;                   // subset of mask: posted once, then disarmed
  bool listening;               // readable means FD_ACCEPT, not FD_READ
  MessageLoop* loop;            // the loop of the selecting thread, holding the watch
  bool watched = false;         // that loop has a watch for the socket
  bool refresh_queued = false;  // the watch is brought in line when the round ends
  bool peer_known = false;      // accepted here: the peer's address came with it
  std::uint32_t peer = 0;
};

// Every selected socket, by descriptor.
struct SocketTable {
  static SocketTable& Instance() {
    static SocketTable* table = new SocketTable;  // never destroyed: see window.cc
    return *table;
  }
  std::mutex mutex;
  std::unordered_map<SOCKET, Selection> selections;
};

void OnSocketEvent(SOCKET s, std::uint32_t events);

// The epoll interest that posts exactly the armed events.
//
// A connection's watch is one-shot: once it reports, epoll disarms it by
// itself, so re-arming is one change, and a connection closed while disarmed
// (the usual end: its last read event came, then the program closed it)
// needs no change at all. A listener's watch is level-triggered while armed:
// Accept arms it again in the round that reported it, so it stays as it is
// from one connection to the next. Nothing armed is a disarmed one-shot
// watch, never an empty level-triggered one, which would report hang-ups
// and errors over and over.
std::uint32_t InterestFor(const Selection& sel) {
  const long armed = sel.armed & sel.mask;
  std::uint32_t interest = 0;
  if (armed & (sel.listening ? FD_ACCEPT : FD_READ)) interest |= EPOLLIN;
  if (sel.listening) return interest != 0 ? interest : EPOLLONESHOT;  // reports nothing else
  if (armed & FD_WRITE) interest |= EPOLLOUT;
  if (armed & FD_CLOSE) interest |= EPOLLRDHUP;
  return interest | EPOLLONESHOT;
}

bool IsListening(SOCKET s) {
  int listening = 0;
  socklen_t size = sizeof(listening);
  return getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening != 0;
}

// Brings the loop's watch in line with the armed events now; false when the
// loop cannot watch s (errno tells why). REQUIRES: table mutex held. Only the
// selecting thread may touch its loop; called elsewhere (or after that loop is
// gone) the watch is left alone.
bool ApplyInterest(SOCKET s, Selection& sel) {
  MessageLoop* loop = MessageLoop::Current();
  if (loop == nullptr || loop != sel.loop) return true;
  const std::uint32_t want = InterestFor(sel);
  if (sel.watched) {
    if (loop->ModifyFd(s, want)) return true;  // asks epoll only on a change
    if (errno != ENOENT) return false;
    sel.watched = false;  // someone else removed the watch: make a new one
  }
  sel.watched = loop->WatchFd(s, want, [s](std::uint32_t ev) { OnSocketEvent(s, ev); });
  return sel.watched;
}

void RefreshAtRoundEnd(SOCKET s) {
  SocketTable& table = SocketTable::Instance();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.selections.find(s);
  if (it == table.selections.end()) return;  // closed meanwhile
  it->second.refresh_queued = false;
  ApplyInterest(s, it->second);
}

// Brings the watch in line once the loop's round is over: within a round an
// event is disarmed when it is posted and usually armed again by the handler
// of that post, and epoll needs telling only what holds at the end (often
// nothing). Outside a round, at once. REQUIRES: table mutex held.
void Refresh(SOCKET s, Selection& sel) {
  MessageLoop* loop = MessageLoop::Current();
  if (loop == nullptr || loop != sel.loop || sel.refresh_queued) return;
  if (loop->DeferToRoundEnd([s] { RefreshAtRoundEnd(s); })) {
    sel.refresh_queued = true;
    return;
  }
  ApplyInterest(s, sel);
}

// REQUIRES: table mutex held.
void RemoveSelection(SocketTable& table, SOCKET s) {
  auto it = table.selections.find(s);
  if (it == table.selections.end()) return;
  MessageLoop* loop = MessageLoop::Current();
  if (it->second.watched && loop != nullptr && loop == it->second.loop) loop->UnwatchFd(s);
  table.selections.erase(it);
}

// Arms event again for a selected socket. Only the matching call does this.
void Rearm(SOCKET s, long event) {
  SocketTable& table = SocketTable::Instance();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.selections.find(s);
  if (it == table.selections.end()) return;
  it->second.armed |= event & it->second.mask;
  Refresh(s, it->second);
}

void OnSocketEvent(SOCKET s, std::uint32_t events) {
  SocketTable& table = SocketTable::Instance();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.selections.find(s);
  if (it == table.selections.end()) return;
  Selection& sel = it->second;
  // Only the events this kind of socket can have: a listener's readiness is
  // a waiting connection, a connection's is data (or the peer's close).
  const long possible = sel.listening ? FD_ACCEPT : FD_READ | FD_WRITE | FD_CLOSE;
  const long active = sel.armed & sel.mask & possible;
  long fired = 0;
  // An error or a hang-up ends whatever was awaited: every armed event fires,
  // and the call that follows reports what happened.
  if (events & (EPOLLERR | EPOLLHUP)) fired = active;
  if (events & EPOLLIN) fired |= active & (FD_READ | FD_ACCEPT);
  if (events & EPOLLOUT) fired |= active & FD_WRITE;
  if (events & EPOLLRDHUP) fired |= active & FD_CLOSE;
  // Disarm before posting; posting runs nothing now, so no handler can see
  // the socket still armed. An event that maps to nothing disarms all, so
  // nothing can spin.
  sel.armed &= ~(fired != 0 ? fired : active);
  Refresh(s, sel);
  for (long event : {FD_READ, FD_WRITE, FD_ACCEPT, FD_CLOSE}) {
    if (fired & event)
      PostMessage(sel.hwnd, sel.msg, static_cast<WPARAM>(s), static_cast<LPARAM>(event));
  }
}

}  // namespace

SOCKET OpenTcpSocket() {
  SOCKET s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) return Fail(INVALID_SOCKET);
  // A new descriptor cannot carry a selection; one still here belonged to a
  // socket closed without CloseSocket.
  SocketTable& table = SocketTable::Instance();
  std::lock_guard<std::mutex> lock(table.mutex);
  RemoveSelection(table, s);
  return s;
}

int Bind(SOCKET s, const sockaddr_in& address) {
  // Lets a restarted server take its port while old connections linger in
  // TIME_WAIT; binding still fails while another socket listens there.
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return Fail(-1);
  return 0;
}

int Listen(SOCKET s, int backlog) {
  if (listen(s, backlog) != 0) return Fail(-1);
  // Selected before it listened: its readiness now means connections.
  SocketTable& table = SocketTable::Instance();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.selections.find(s);
  if (it != table.selections.end()) {
    it->second.listening = true;
    ApplyInterest(s, it->second);
  }
  return 0;
}

int AsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events) {
  SocketTable& table = SocketTable::Instance();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (events == 0) {
    RemoveSelection(table, s);
    return 0;
  }
  MessageLoop* loop = MessageLoop::Current();
  if ((events & ~kKnownEvents) != 0 || !IsWindow(hwnd) || loop == nullptr) {
    errno = EINVAL;
    return Fail(-1);
  }
  auto it = table.selections.find(s);
  if (it != table.selections.end() && it->second.loop == loop) {
    // Selected here before (or accepted from a selected listener): known to
    // be non-blocking, and whether it listens; its watch is changed in place.
    Selection& sel = it->second;
    sel.hwnd = hwnd;
    sel.msg = msg;
    sel.mask = events;
    sel.armed = events;
    // A connection accepted in this round is not watched yet: the round's
    // end makes its watch. A server that reads it at once and closes it in
    // the same round (the usual short request) never troubles epoll.
    if (sel.refresh_queued && !sel.watched) return 0;
    if (ApplyInterest(s, sel)) return 0;
    int error = errno;
    RemoveSelection(table, s);
    errno = error;
    return Fail(-1);
  }
  RemoveSelection(table, s);
  int flags = fcntl(s, F_GETFL);
  if (flags < 0) return Fail(-1);
  if ((flags & O_NONBLOCK) == 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return Fail(-1);
  Selection sel{hwnd, msg, events, events, IsListening(s), loop};
  if (!ApplyInterest(s, sel)) return Fail(-1);
  table.selections.emplace(s, sel);
  return 0;
}

SOCKET Accept(SOCKET listener) {
  sockaddr_in peer{};
  socklen_t peer_size = sizeof(peer);
  SOCKET s = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_size,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
  int error = errno;
  SocketTable& table = SocketTable::Instance();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (s >= 0) RemoveSelection(table, s);  // stale, as in OpenTcpSocket
  auto it = table.selections.find(listener);
  if (it != table.selections.end()) {
    Selection& sel = it->second;
    sel.armed |= FD_ACCEPT & sel.mask;
    Refresh(listener, sel);
    if (s >= 0) {
      // The new connection reports to the same window with the same events,
      // all armed: data that came with the connection is reported at once.
      // It is watched when the round ends, so that a program which selects
      // it anew meanwhile (as servers do) costs epoll one change, not two.
      Selection inherited{sel.hwnd, sel.msg, sel.mask, sel.mask, false, MessageLoop::Current()};
      inherited.peer_known = peer_size == sizeof(peer) && peer.sin_family == AF_INET;
      inherited.peer = inherited.peer_known ? peer.sin_addr.s_addr : 0;
      auto added = table.selections.emplace(s, inherited).first;
      Refresh(s, added->second);
    }
  }
  if (s < 0) {
    errno = error;
    return Fail(INVALID_SOCKET);
  }
  return s;
}

ssize_t Recv(SOCKET s, char* buffer, std::size_t len) {
  ssize_t n = recv(s, buffer, len, 0);
  int error = errno;
  Rearm(s, FD_READ);
  if (n < 0) {
    errno = error;
    return Fail(n);
  }
  return n;
}

ssize_t Send(SOCKET s, const char* data, std::size_t len) {
  ssize_t n = send(s, data, len, MSG_NOSIGNAL);  // a closed peer is an error, not a signal
  int error = errno;
  bool full = n >= 0 ? static_cast<std::size_t>(n) < len
                     : (error == EAGAIN || error == EWOULDBLOCK);
  if (full) Rearm(s, FD_WRITE);
  if (n < 0) {
    errno = error;
    return Fail(n);
  }
  return n;
}

int Shutdown(SOCKET s, int how) {
  int system_how = how == SD_BOTH ? SHUT_RDWR : how == SD_SEND ? SHUT_WR : SHUT_RD;
  if (shutdown(s, system_how) != 0) return Fail(-1);
  return 0;
}

int CloseSocket(SOCKET s) {
  // A connection that last reported is disarmed, and then closing needs no
  // word to epoll first (see MessageLoop::UnwatchFd).
  {
    SocketTable& table = SocketTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    RemoveSelection(table, s);
  }
  if (close(s) != 0) return Fail(-1);
  return 0;
}

int AbortSocket(SOCKET s) {
  const linger at_once{1, 0};
  (void)setsockopt(s, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);  // else an orderly close
  return CloseSocket(s);
}

std::uint32_t PeerAddress(SOCKET s) {
  {
    SocketTable& table = SocketTable::Instance();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.selections.find(s);
    if (it != table.selections.end() && it->second.peer_known) return it->second.peer;
  }
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  if (getpeername(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) return Fail(0u);
  if (address.sin_family != AF_INET) return 0;
  return address.sin_addr.s_addr;
}

int LocalPort(SOCKET s) {
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) return Fail(0);
  if (address.sin_family != AF_INET) return 0;
  return ntohs(address.sin_port);
}

int LastSocketError() { return last_error; }

}  // namespace platform
