// What the running server keeps between messages: not settings, nothing of
// it is saved. One lives in the ServerControl, for as long as it does.
//
// Thread: the player's.
#pragma once

#include <string>

#include "platform/types.h"
#include "plugin/render/render_cache.h"
#include "plugin/render/status_page.h"
#include "plugin/server/connection_table.h"
#include "plugin/server/login_guard.h"

struct ServerState {
  WNDPROC pfnOldWndProc = nullptr;  // the player's procedure under the hook
  SOCKET sockListen = INVALID_SOCKET;
  // Whether the login command has sent its Basic challenge, after which it
  // reads the Authorization header.
  bool basicChallengeSent = false;
  // The open client connections. ServerControl attaches them to the
  // player's window and the dispatch, and closes them when it goes.
  ConnectionTable connections;
  RenderCache renderCache;  // what the pages keep from one answer to the next
  // The failed logins by address, which slow a guesser down.
  LoginGuard loginGuard;
  // The machine's host name, which requests may name (host_check.h); taken
  // when the server starts.
  std::string ownHostName;
  // The state the event streams were last sent (event_feed.h), while
  // lastEventSent.
  NowPlaying lastEvent;
  bool lastEventSent = false;
};
