// The open client connections of the server, in accept order, and what
// happens to each on its socket events and timers: collect the request, serve
// it, send the answer as the client takes it, close gracefully.
//
// Each connection's events name it (the socket in wParam), so a client is
// served as soon as its own request is whole, whatever the others do. Limits
// (server_limits.h): the header timeout from accept, the send timeout without
// progress, the drain time after the answer, and a cap on open connections
// (at the cap the oldest idle one still reading goes first, see kIdleMs),
// and a cap on the bytes of answers held for clients that have not taken
// them (past it, the one that has taken nothing for the longest goes).
// A request the serving function holds (HttpRequest::holdMs, a login attempt
// that must wait) waits here without an answer and is served again when its
// time comes; at the cap it gives way like an idle one.
//
// An answer that starts an event stream (HttpRequest::streams) keeps its
// connection open: it counts as one of the connections, Broadcast appends
// each event to every stream, a heartbeat comment goes out every
// limits().event_heartbeat_ms, and a stream whose client does not take what
// it is sent (more than limits().max_stream_pending_bytes held, or nothing
// taken over a whole heartbeat) is dropped, as is one whose client closes.
//
// A connection is never freed while one of its own calls may be on the
// stack: closing takes it out of the table at once and frees it when the
// outermost event or timer of the table returns.
//
// Thread: the player's user-interface thread, whose MessageLoop runs the
// timers. Not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/types.h"
#include "plugin/server/connection.h"
#include "plugin/server/server_limits.h"

struct HttpRequest;

class ConnectionTable {
 public:
  // Answers one request: sets the answer through request.sink (or not at
  // all, and the connection is closed without an answer).
  using ServeFn = std::function<void(HttpRequest& request)>;

  ConnectionTable();
  // Closes every connection still open.
  ~ConnectionTable();
  ConnectionTable(const ConnectionTable&) = delete;
  ConnectionTable& operator=(const ConnectionTable&) = delete;

  // The window whose WM_SOCKET_EVENT messages bring the connections' events,
  // and the function that answers a whole request. Until both are set,
  // adopted sockets are closed at once.
  void Attach(HWND window, UINT message, ServeFn serve);
  // Replaces the function that answers requests (tests answer their own way).
  void SetServe(ServeFn serve);
  void SetLimits(const ServerLimits& limits) { limits_ = limits; }
  const ServerLimits& limits() const { return limits_; }

  // Takes ownership of a newly accepted socket: selects its read, write and
  // close events, starts its header timeout and reads what has come already
  // (a request that is whole is served now). When the table is full the
  // oldest idle connection still reading is closed first; when none is idle
  // (each is answered, drained, or sent a byte within limits().idle_ms), s
  // itself is closed.
  void Adopt(SOCKET s);

  // A socket event (FD_READ, FD_WRITE or FD_CLOSE) for s. An event for a
  // socket the table does not hold is ignored.
  void OnEvent(SOCKET s, unsigned event);

  // Closes the oldest idle connection still reading, if any; true when one
  // was closed (to free a descriptor).
  bool CloseOldestIdle();

  // Closes every connection now, without sending what is left.
  void CloseAll();

  // Appends bytes (whole events) to every open event stream and sends what
  // each socket takes; drops a stream that would hold more than
  // limits().max_stream_pending_bytes.
  void Broadcast(std::string_view bytes);
  // Open event streams.
  std::size_t stream_count() const { return streams_; }

  // Open connections (closed ones waiting to be freed not counted).
  std::size_t size() const { return by_socket_.size(); }
  // Bytes of answers held for open connections (Connection::held_bytes).
  std::size_t pending_bytes() const { return pending_bytes_; }

 private:
  using List = std::list<std::unique_ptr<Connection>>;
  class Scope;  // marks a call into the table; the outermost one frees

  // Reads what the reading connection has waiting; serves it once whole
  // (also when the client ended its side without sending anything), closes
  // it when it failed before anything came.
  void Read(List::iterator it);
  void Serve(List::iterator it);
  // Sends what the connection's socket takes now, keeping pending_bytes_.
  Connection::Progress Send(Connection& connection, bool* progressed);
  void AfterSend(List::iterator it, Connection::Progress progress, bool progressed);
  // While more than limits_.max_pending_bytes are held, drops the sending
  // connection other than keep whose client has taken nothing the longest.
  void DropStalledOver(List::iterator keep);
  void Drain(List::iterator it);
  // A stream's heartbeat: drops it when its client took nothing since the
  // last one while bytes waited, else sends the comment and waits again.
  void Heartbeat(List::iterator it);
  // Closes the connection and moves it to closed_.
  void Close(List::iterator it);
  void ArmTimer(Connection& connection, std::int64_t delay_ms);
  void CancelTimer(Connection& connection);
  void OnTimer(SOCKET s, std::uint64_t serial);
  void FreeClosed();
  // The oldest connection still reading that has been quiet for idle_ms, or
  // open_.end().
  List::iterator OldestIdle(std::int64_t now_ms);
  // The loop's clock (the steady clock without a loop).
  static std::int64_t NowMs();

  HWND window_ = nullptr;
  UINT message_ = 0;
  ServeFn serve_;
  ServerLimits limits_;
  List open_;    // accept order, oldest first
  List closed_;  // closed, to be freed at the next safe point
  std::unordered_map<SOCKET, List::iterator> by_socket_;
  std::uint64_t next_serial_ = 1;
  std::size_t pending_bytes_ = 0;
  std::size_t streams_ = 0;
  // The buffer a held answer is copied into, passed from connection to
  // connection (Connection::UseSpareBuffer).
  std::string spare_answer_;
  int depth_ = 0;
};
