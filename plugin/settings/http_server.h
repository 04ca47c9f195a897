// The server's settings: the port, as entered and as the listener binds it.
// The listener itself belongs to ServerControl.
#pragma once

#include <netinet/in.h>

// A plain record: the settings table (settings_fields.h) loads and saves it.
struct HttpServer {
  int nPortNum = 0;          // as entered; may exceed 65535
  sockaddr_in addrListen{};  // IPv4, INADDR_ANY, low 16 bits of nPortNum

  // IPv4 on every local address, port 0.
  HttpServer();

  // Stores port and its low 16 bits, in network order, in addrListen. Does
  // not move a running listener.
  void SetPort(int port);
};
