// One received request, from its read to its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "plugin/render/page_request.h"

struct ServerState;  // plugin/server/server_state.h

// The page fields (output, info, sink) come from PageRequest.
struct HttpRequest : PageRequest {
  static constexpr std::size_t kMaxRequestBytes = 2511;

  SOCKET sock = INVALID_SOCKET;
  std::uint32_t nPeerAddr = 0;  // IPv4, network byte order; 0 when unknown
  std::string szRaw;            // what arrived, at most 2511 bytes, cut at a NUL
  std::string szAction;         // between "?action=" and " HTTP"
  // What the server keeps between requests, for the handlers that need it
  // (the login challenge); not owned, null outside a server.
  ServerState* server = nullptr;
  // The header block as it arrived, past szRaw's limit too (valid while the
  // request is served; empty: szRaw is all there is), and whether it was
  // longer than the server reads.
  std::string_view headers;
  bool headersCut = false;
  // Set by the dispatch when the request may not be answered yet (a login
  // attempt that must wait): nothing is answered, and whoever holds the
  // connection serves the request again after this many milliseconds.
  std::int64_t holdMs = 0;
  // Set by a handler whose answer starts an event stream: the connection
  // stays open after it, for the events that follow (ConnectionTable).
  bool streams = false;
  // How long the request has been held so far (0 at its first serving), so
  // that a handler waiting for a worker's read can bound its wait.
  std::int64_t heldForMs = 0;
  // Whether its log record is written: a request held and served again is
  // logged once. The dispatch sets it; the connection keeps it.
  bool logged = false;
};
