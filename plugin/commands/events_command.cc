/*
 * Answers with the start of an event stream that carries the current state, or with a message page
 * when no further stream may open.
 */
#include "plugin/commands/events_command.h"

#include "plugin/render/event_stream.h"
#include "plugin/render/response_writer.h"
#include "plugin/render/status_page.h"
#include "plugin/server/http_request.h"
#include "plugin/server/server_state.h"

void EventsCommand::Execute(PluginState& state) {
  ServerState* server = request_.server;
  // The null test must come first, since the count is read through server.
  if (server == nullptr ||
      server->connections.stream_count() >= server->connections.limits().max_event_streams) {
    writer_.SendMessagePage(kTooManyEventStreams);
    return;
  }
  request_.streams = true;
  writer_.SendEventStreamStart(StatusEvent(ReadNowPlaying(state)));
}
