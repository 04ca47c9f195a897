// One accepted client connection: it collects one request, takes the answer
// and sends it without blocking, then closes gracefully. One request per
// connection, no keep-alive.
//
// Phases: reading (collecting the request) -> sending (the answer is being
// handed to the socket) -> draining (reading and dropping what the client
// still sends, the sending side shut down unless the connection closes at
// once) -> closed. A request that may not be answered yet (a login attempt
// that must wait) goes from sending to held, and back to sending when it is
// served again. An event stream goes from sending to streaming, where it
// stays: events are appended and sent as the client takes them, and what
// the client sends is read and dropped. Any phase may go to closed at once
// on an error or a timeout.
//
// The connection only does the socket work of each phase; its ConnectionTable
// decides when to call what, runs its timers and frees it. Thread: the
// player's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/message_loop.h"
#include "platform/types.h"
#include "plugin/server/http_request.h"

class Connection final : public ResponseSink {
 public:
  enum class Phase { kReading, kSending, kHeld, kStreaming, kDraining, kClosed };

  // What a read in the reading phase found.
  enum class ReadResult {
    kWaiting,   // more of the request may come
    kComplete,  // the request is whole (headers ended, buffer full, or the
                // client finished sending, after some bytes or none: an
                // empty request is answered like any other)
    kFailed,    // the connection failed before anything came: nobody to answer
  };

  // What sending or draining left to do.
  enum class Progress { kPending, kDone, kFailed };

  // Takes ownership of the accepted socket s, accepted at now_ms. serial
  // orders connections by accept time.
  Connection(SOCKET s, std::uint64_t serial, std::uint32_t peer_address, std::int64_t now_ms);
  // Closes the socket if it is still open.
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // An answer held for the client is copied into spare's buffer when that
  // has the room, and the buffer is left there (or a larger one) once the
  // answer is sent: bench/run.sh, "100,000 entries": a held answer of
  // megabytes no longer takes memory from the system and gives it back on
  // every answer, each fresh page of it faulted in again. REQUIRES: spare
  // outlives the connection; one thread.
  void UseSpareBuffer(std::string* spare) { spare_ = spare; }

  // Whether the request was read whole with nothing after it and the
  // client's queue was found empty by the last read: a close then cannot
  // meet unread bytes, so it needs no read to drain them first.
  bool read_to_the_end() const { return read_to_the_end_; }

  SOCKET sock() const { return sock_; }
  std::uint64_t serial() const { return serial_; }
  Phase phase() const { return phase_; }
  const std::string& received() const { return received_; }

  // Reading phase: receives what is waiting, up to the end of the headers:
  // the request limit (HttpRequest::kMaxRequestBytes) and then header lines
  // only, up to server_limits::kMaxHeaderBytes in all (past that, the
  // headers count as cut). A byte received makes now_ms the last activity.
  ReadResult ReadRequest(std::int64_t now_ms);
  // When the connection was accepted or last brought a byte of its request.
  std::int64_t last_activity_ms() const { return last_activity_ms_; }

  // The request record for what was received: socket, peer address, the
  // first kMaxRequestBytes up to their first NUL byte, the whole header
  // block and whether it was cut, and this connection as the sink of the
  // answer. The header view lives until the connection sends.
  // A request held before says since when (heldForMs, from now_ms) and
  // whether it was logged.
  void FillRequest(HttpRequest& request, std::int64_t now_ms = 0);

  // ResponseSink: keeps the answer; a second answer for the request is dropped.
  void Deliver(std::string bytes) override;
  // ResponseSink: in the sending phase, first sends what the socket takes at
  // once straight from bytes, then keeps a copy of the rest only (usually
  // nothing: a local socket takes a whole page). Errors are left for Send to
  // meet and report. Otherwise as Deliver.
  void DeliverCopy(std::string_view bytes) override;
  // ResponseSink: as DeliverCopy, but when the socket did not take it all and
  // the answer fills at least half the buffer's room, the buffer itself is
  // kept instead of a copy (bench/run.sh, "100,000 entries": the page's memory taken once, not
  // twice), and given back to home once every byte is out.
  void DeliverBuffer(std::string& buffer, std::size_t start,
                     const std::shared_ptr<std::string>& home) override;
  bool has_answer() const { return has_answer_; }
  // Bytes of the answer held here for the client: all of the kept buffer's
  // room while sending (its memory goes only once every byte is out, and a
  // page's own buffer taken whole has room beyond its answer), else 0.
  // Streaming: what is appended and not yet taken.
  std::size_t held_bytes() const {
    if (phase_ == Phase::kSending) return answer_.capacity();
    return phase_ == Phase::kStreaming ? answer_.size() - sent_ : 0;
  }
  // When the answer was handed over or the client last took a piece of it;
  // the ConnectionTable keeps it.
  std::int64_t last_progress_ms = 0;

  // Enters the sending phase (from reading or held).
  void BeginSending();
  // Enters the held phase (from sending, with no answer yet) at now_ms: the
  // request stays as received, to be served again; nothing is read or sent.
  // logged: whether its log record is written (FillRequest tells it again).
  void Hold(std::int64_t now_ms, bool logged);
  // Enters the streaming phase (from sending): the answer handed over is the
  // stream's start, and the connection stays open after it.
  void BeginStreaming();
  // Streaming: appends bytes to what is to be sent (Send sends them).
  void Append(std::string_view bytes);
  // Sends what the socket takes now. Streaming: kDone once every byte is
  // taken, the phase unchanged. Otherwise: kDone once every byte is taken (the
  // phase is then draining, the sending side still open: closing at once
  // ends it as well, and ShutDownSending ends it for a client that is to be
  // read to its end first); kPending when a write event must bring the
  // rest; kFailed when the client is gone. *progressed tells whether any
  // byte was taken.
  Progress Send(bool* progressed);

  // Enters the draining phase without an answer to send, the sending side
  // shut down.
  void BeginDraining();
  // Shuts the sending side down, so the client sees the answer end while it
  // is still read (no effect but in the draining phase, or when done).
  void ShutDownSending();
  // Reads and drops what the client sends (draining or streaming). kDone at
  // the end of its stream, kFailed on an error or once more than max_bytes
  // have been dropped.
  Progress Drain(std::size_t max_bytes);
  // Bytes dropped by Drain so far.
  std::size_t drained() const { return drained_; }

  // True when what arrived was exactly one request's headers, ending with
  // their empty line and nothing after it. Such a client sends nothing more,
  // so once the answer is out and nothing waits unread, the connection can be
  // closed at once: a close sends a reset, destroying the answer at the
  // client, only when data lies unread.
  bool request_ended_cleanly() const { return request_ended_cleanly_; }

  // Closes the socket now (no effect when closed already).
  void Close();

  // The connection's one pending timer, kept here so that closing can cancel
  // it. The ConnectionTable sets and runs it.
  platform::MessageLoop* timer_loop = nullptr;
  platform::MessageLoop::TimerId timer_id = 0;

 private:
  // The draining phase, what was received freed.
  void EnterDraining();
  // In the sending phase, sends what the socket takes of bytes at once;
  // returns how many it took.
  std::size_t SendAtOnce(std::string_view bytes);
  // Keeps a copy of rest, what the socket did not take, as the answer.
  void DeliverRest(std::string_view rest);

  SOCKET sock_;
  std::uint64_t serial_;
  std::uint32_t peer_address_;
  std::int64_t last_activity_ms_;
  Phase phase_ = Phase::kReading;
  bool sending_shut_down_ = false;
  std::string received_;
  std::string answer_;
  std::size_t sent_ = 0;
  bool has_answer_ = false;
  bool request_ended_cleanly_ = false;
  bool read_to_the_end_ = false;
  std::string* spare_ = nullptr;
  std::weak_ptr<std::string> home_;  // where a buffer taken by DeliverBuffer goes back
  bool headers_cut_ = false;
  std::size_t drained_ = 0;
  std::int64_t held_since_ms_ = -1;  // the first hold; -1 never held
  bool logged_ = false;
};

// True when text holds the end of request headers: an empty line, "\r\n\r\n"
// or "\n\n". Only the part from `from` on (less three bytes, for an end split
// across reads) is searched.
bool HasHeaderEnd(const std::string& text, std::size_t from);

// True when text ends with the empty line that closes request headers.
bool EndsWithHeaderEnd(std::string_view text);

// True when the header lines of text announce a body to follow them: a
// Content-Length other than 0, or any Transfer-Encoding (names in any case).
// Such a client still sends after its headers, so its connection must be
// drained before it is closed, or the close would reset the answer away.
bool AnnouncesBody(std::string_view text);
