/*
 * Keeps the port setting and the listening address in step, and owns the listener and the client
 * connections until destruction.
 */
#include "plugin/server/http_server.h"

#include <arpa/inet.h>

#include "platform/socket.h"
#include "plugin/server/connection_table.h"

HttpServer::HttpServer() : connections(std::make_unique<ConnectionTable>()) {
  addrListen.sin_family = AF_INET;
  addrListen.sin_addr.s_addr = htonl(INADDR_ANY);
  SetPort(nPortNum);
}

HttpServer::~HttpServer() {
  // Reset by hand because members are destroyed only after this body, which would close the
  // listener first.
  connections.reset();
  if (sockListen != INVALID_SOCKET) {
    platform::CloseSocket(sockListen);
    sockListen = INVALID_SOCKET;
  }
}

// 65616 is saved as 65616 but gives port 80.
void HttpServer::SetPort(int port) {
  nPortNum = port;
  // Any integer is kept as entered; the socket uses its low 16 bits.
  addrListen.sin_port = htons(static_cast<std::uint16_t>(static_cast<unsigned>(port) & 0xFFFFu));
}

void HttpServer::Load() { SetPort(ReadInt("PORT_NUMBER")); }

void HttpServer::Save() const { WriteInt("PORT_NUMBER", nPortNum); }
