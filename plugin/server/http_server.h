// The server group of the settings: the port and the listener's state.
#pragma once

#include <netinet/in.h>

#include <memory>

#include "platform/types.h"
#include "plugin/settings/ini_store.h"

class ConnectionTable;  // plugin/server/connection_table.h

class HttpServer : public virtual IniStore {
 public:
  int nPortNum = 0;             // as entered; may exceed 65535
  sockaddr_in addrListen{};     // IPv4, INADDR_ANY, low 16 bits of nPortNum
  WNDPROC pfnOldWndProc = nullptr;
  SOCKET sockListen = INVALID_SOCKET;
  bool basicChallengeSent = false;  // used only by the login command
  std::unique_ptr<ConnectionTable> connections;  // the open client connections

  // Stores port and its low 16 bits, in network order, in addrListen. Does
  // not move a running listener.
  void SetPort(int port);

  void Load();        // PORT_NUMBER, as SetPort
  void Save() const;  // PORT_NUMBER as entered

 protected:
  HttpServer();
  ~HttpServer();
};
