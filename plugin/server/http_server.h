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
  // The open client connections; never null. ServerControl attaches it to
  // the player's window and the dispatch, and closes it at quit.
  std::unique_ptr<ConnectionTable> connections;

  // Stores port and its low 16 bits, in network order, in addrListen. Does
  // not move a running listener.
  void SetPort(int port);

  void Load();        // PORT_NUMBER, as SetPort
  void Save() const;  // PORT_NUMBER as entered

 protected:
  // No listener, IPv4 on every local address, port 0, an empty connection
  // table. (The platform's sockets need no library start-up.)
  HttpServer();
  // Closes whatever is still open: connections, then the listener.
  ~HttpServer();
};
