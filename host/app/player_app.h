// The player program as one object: it starts the parts in one order and
// stops them in the reverse one.
//
//   Start   1. the stop signals (before any thread, so all inherit the mask)
//           2. the output the arguments chose
//           3. the player, with the paths of the command line in its playlist,
//              and the library over the folders among them (its workers
//              open its file and scan)
//           4. the window, when a display is there and --headless is not given:
//              before the plug-ins, so their message boxes show on the
//              desktop and their hooks sit above the window's watch
//           5. the plug-ins of the plug-in places (plugin_places.h):
//              loaded, started (init), and listed in the window's Plug-ins
//              menu
//   Run     the message loop, until a stop signal, the window's close or a
//           WM_CLOSE from a plug-in; a stop met inside a nested run (a
//           dialog, a menu, a box) cancels it first, so no plug-in quits
//           under its own dialog
//   Finish  the plug-ins' quit (they save their settings), in reverse
//           order; the window; the plug-ins' libraries; the music library's
//           workers; then the player
//
// Thread: the one that calls main; it becomes the player's thread.
#pragma once

#include <memory>
#include <string>

#include "host/app/arguments.h"
#include "host/app/stop_signals.h"
#include "host/desktop/front_end.h"
#include "host/library/library.h"
#include "host/player/player.h"
#include "host/plugins/plugin_loader.h"
#include "platform/message_loop.h"

namespace host::app {

class PlayerApp {
 public:
  PlayerApp();
  ~PlayerApp();
  PlayerApp(const PlayerApp&) = delete;
  PlayerApp& operator=(const PlayerApp&) = delete;

  // Steps 1 to 5 above. False when the player cannot start (the reason has
  // been noted on standard error); the program then exits with kExitFailure.
  bool Start(const Arguments& args);
  // Runs until something stops the player. REQUIRES: Start succeeded.
  void Run();
  // Stops the plug-ins, the window and the library. Returns true when a tag
  // or library worker is still reading a file: the program must then end at
  // once (_exit) rather than tear down what the worker still uses.
  bool Finish();

 private:
  void Stop();
  void StartPlugins(const PluginPlaces& places);
  void StartLibrary(const Arguments& args);

  // Declared in the order they must outlive each other: the loop outlives
  // everything on it, the player outlives the window and the plug-ins.
  platform::MessageLoop loop_;
  std::unique_ptr<StopSignals> signals_;
  std::unique_ptr<Player> player_;
  std::unique_ptr<Library> library_;
  std::unique_ptr<desktop::FrontEnd> desktop_;
  PluginLoader plugins_;
  bool stopping_ = false;
};

}  // namespace host::app
