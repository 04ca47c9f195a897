// The desktop front end of the player, for the player program: it opens the
// display, makes FLTK the loop that waits (fltk_loop.h), shows the platform's
// message boxes as FLTK boxes (platform_views.h), watches the player
// (sdk/change_watch.h) and shows the main window (main_window.h). What a web
// client changes shows at once; what the window changes goes through the
// player's messages, so the next web page shows it.
//
// Closing the window sends WM_CLOSE to the player's main window, which ends
// the player the way SIGTERM does (the program then calls Stop).
//
// Thread: the player's user-interface thread. The toolkit stays inside
// host/desktop/: this header names none of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/desktop/main_window.h"
#include "platform/message_loop.h"
#include "platform/types.h"

namespace host::desktop {

class FrontEnd {
 public:
  // Opens the display that DISPLAY names and takes over the loop's wait, the
  // message boxes and a watch over player_window. Null when there is no
  // display or it cannot be opened; *why then says which (empty when DISPLAY
  // is not set at all). Open it before the plug-ins start, so that their
  // boxes show and their hooks sit above the watch.
  // REQUIRES: loop and player_window outlive the front end.
  static std::unique_ptr<FrontEnd> Open(platform::MessageLoop& loop, HWND player_window,
                                        std::string* why);

  // Hides the window and gives back what Open took. Destroy it after the
  // plug-ins stopped and before they are unloaded (the menu calls them).
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Builds and shows the main window, with plugins in its Plug-ins menu.
  void Show(std::vector<PluginMenuEntry> plugins);

  // Brings the main window to the front, out of the task bar when it was
  // minimised (the desktop's Raise); nothing before Show.
  void Raise();

  // The program is stopping: closes an open menu, box or chooser and stops
  // serving the loop from FLTK (FltkLoop::Stop), so that the run that was
  // told to quit gets control back. Call it with the loop's Quit.
  void Stop();

 private:
  struct Parts;
  explicit FrontEnd(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace host::desktop
