#include "plugin/settings/plugin_state.h"

#include "platform/socket.h"
#include "plugin/server/connection_table.h"

PluginState::PluginState() : connections(std::make_unique<ConnectionTable>()) {}

PluginState::~PluginState() {
  connections.reset();
  if (sockListen != INVALID_SOCKET) {
    platform::CloseSocket(sockListen);
    sockListen = INVALID_SOCKET;
  }
}
