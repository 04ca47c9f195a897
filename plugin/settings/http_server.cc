#include "plugin/settings/http_server.h"

#include <arpa/inet.h>

#include <cstdint>

#include "platform/text.h"

HttpServer::HttpServer() {
  addrListen.sin_family = AF_INET;
  addrListen.sin_addr.s_addr = htonl(INADDR_ANY);
  SetPort(nPortNum);
}

void HttpServer::SetPort(int port) {
  nPortNum = port;
  // Any integer is kept as entered; the socket uses its low 16 bits.
  addrListen.sin_port = htons(static_cast<std::uint16_t>(static_cast<unsigned>(port) & 0xFFFFu));
}

void HttpServer::SetAllowedHosts(std::string_view text) {
  platform::CopyCut(szAllowedHosts, kAllowedHostsCapacity, text);
}
