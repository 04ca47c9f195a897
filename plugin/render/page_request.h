// What a page needs of the request it answers, and where the answer goes.
// The server's request record (server/http_request.h) is one of these.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Where a finished answer goes: the connection that sends it.
class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  // Takes the complete response bytes; called at most once per request.
  virtual void Deliver(std::string bytes) = 0;
  // The same for bytes the caller keeps (and reuses): the sink copies what
  // it still needs before returning. Either this or Deliver is called, at
  // most once per request. By default, a copy goes to Deliver.
  virtual void DeliverCopy(std::string_view bytes) { Deliver(std::string(bytes)); }
  // The same for the answer that fills buffer from start on, a buffer the
  // caller would otherwise keep for its next answer: the sink may take the
  // buffer itself in place of a copy of what it still needs (buffer is then
  // left empty), and once done with it gives it back to home (null: to
  // nobody), if home is still there and holds a smaller buffer by then; it
  // holds on to home only by a weak pointer. By default, DeliverCopy.
  virtual void DeliverBuffer(std::string& buffer, std::size_t start,
                             const std::shared_ptr<std::string>& home) {
    (void)home;
    DeliverCopy(std::string_view(buffer).substr(start));
  }
};

struct PageRequest {
  std::string szOutput;          // "&output=" value: the page format asked for
  std::string szInfo;            // "&info=" value: the song fields asked for
  ResponseSink* sink = nullptr;  // not owned; null drops the answer
  // Whether the client takes a gzip body (its Accept-Encoding), and the
  // entity tags it holds already (its If-None-Match value, or empty).
  bool acceptsGzip = false;
  std::string ifNoneMatch;
};
