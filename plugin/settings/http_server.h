// The server's settings: the port, as entered and as the listener binds it.
// The listener itself belongs to ServerControl.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <string_view>

// A plain record: the settings table (settings_fields.h) loads and saves it.
struct HttpServer {
  static constexpr std::size_t kAllowedHostsCapacity = 260;

  int nPortNum = 0;          // as entered; may exceed 65535
  sockaddr_in addrListen{};  // IPv4, INADDR_ANY, low 16 bits of nPortNum
  // Host names that requests may name besides IP addresses, localhost and
  // the machine's own name (a reverse proxy's, a local DNS name), separated
  // by commas or blanks; empty: none. See plugin/server/host_check.h.
  char szAllowedHosts[kAllowedHostsCapacity + 1] = {};

  // IPv4 on every local address, port 0.
  HttpServer();

  // Stores port and its low 16 bits, in network order, in addrListen. Does
  // not move a running listener.
  void SetPort(int port);
  // Stores text cut to kAllowedHostsCapacity characters.
  void SetAllowedHosts(std::string_view text);
};
