// What drives the event streams: after the player's change notice and after
// every request served (the plug-in's own lists change only through
// requests and the track advance), the now-playing state is read and, when
// it differs from what the streams were last sent, sent to every stream as
// one event.
//
// Thread: the player's.
#pragma once

#include "platform/types.h"

class PluginState;
struct ServerState;

// Sends the state to the open streams of server.connections when it
// changed; nothing (not even a question to the player) while none is open.
// The elapsed time alone, which moves all the time, is no change, unless
// player_changes (the change notice's mask, sdk/change_notice.h) holds more
// than new tags: a seek moves only the time, and says so.
void PushNowPlaying(PluginState& state, ServerState& server, WPARAM player_changes);
