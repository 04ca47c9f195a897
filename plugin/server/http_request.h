// One received request, from its read to its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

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
};

struct HttpRequest {
  static constexpr std::size_t kMaxRequestBytes = 2511;

  SOCKET sock = INVALID_SOCKET;
  std::uint32_t nPeerAddr = 0;  // IPv4, network byte order; 0 when unknown
  std::string szRaw;            // what arrived, at most 2511 bytes, cut at a NUL
  std::string szAction;         // between "?action=" and " HTTP"
  std::string szOutput;         // "&output=" value
  std::string szInfo;           // "&info=" value
  std::string szParam1, szParam2, szParam3;  // handler parameter slots
  ResponseSink* sink = nullptr;  // not owned; null drops the answer
  // The header block as it arrived, past szRaw's limit too (valid while the
  // request is served; empty: szRaw is all there is), and whether it was
  // longer than the server reads.
  std::string_view headers;
  bool headersCut = false;
};
