#include "plugin/server/event_feed.h"

#include "plugin/render/event_stream.h"
#include "plugin/render/status_page.h"
#include "plugin/server/server_state.h"
#include "sdk/change_notice.h"

void PushNowPlaying(PluginState& state, ServerState& server, WPARAM player_changes) {
  if (server.connections.stream_count() == 0) {
    // The next stream starts from the state as it is then.
    server.lastEventSent = false;
    return;
  }
  const NowPlaying now = ReadNowPlaying(state);
  NowPlaying now_at_zero = now;
  NowPlaying last_at_zero = server.lastEvent;
  now_at_zero.elapsed_ms = 0;
  last_at_zero.elapsed_ms = 0;
  // Tags read by the player's workers come in all the time while a playlist
  // is read ahead; they change the state only when they change a field.
  const bool told = (player_changes & ~static_cast<WPARAM>(sdk::kChangedTags)) != 0;
  if (server.lastEventSent && !told && now_at_zero == last_at_zero) return;
  server.connections.Broadcast(StatusEvent(now));
  server.lastEvent = now;
  server.lastEventSent = true;
}
