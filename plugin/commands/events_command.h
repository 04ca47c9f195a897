// events: answers a text/event-stream that stays open and carries the
// now-playing state (render/event_stream.h): one event at once, then one
// whenever it changes (server/event_feed.h), and a heartbeat comment. At
// most ServerLimits::max_event_streams are open at once; past them, or
// outside a server, the answer is a message page that says so and the
// connection closes.
#pragma once

#include "plugin/server/command_handler.h"

inline constexpr const char* kTooManyEventStreams = "Too Many Event Streams Are Open";

class EventsCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};
