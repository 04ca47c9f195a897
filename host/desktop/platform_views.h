// What the platform shows, drawn with FLTK while the front end runs. The
// platform keeps each view pluggable (platform/message_box.h for boxes); the
// front end installs its own views here when it opens and puts the previous
// ones back when it closes. This is the one place where platform things get
// a desktop look: message boxes and dialogs (dialog_view.h), installed and
// removed by the same object.
//
// Thread: the front end's thread. A box asked for on another thread goes to
// the view that was there before (standard error, headless), since FLTK is
// used on one thread only.
#pragma once

#include <memory>
#include <thread>

#include "host/desktop/dialog_view.h"
#include "platform/message_box.h"

namespace host::desktop {

class PlatformViews {
 public:
  PlatformViews();
  ~PlatformViews();
  PlatformViews(const PlatformViews&) = delete;
  PlatformViews& operator=(const PlatformViews&) = delete;

  // The program is stopping: boxes from now on (a plug-in's quit may show
  // one) go where they went before the front end, since a box that FLTK
  // showed now would be closed at once with the toolkit's loops.
  void Retire();

 private:
  bool retired_ = false;
  platform::MessageBoxHandler previous_box_;
  std::thread::id thread_ = std::this_thread::get_id();
  DialogView dialogs_;
  platform::DialogView* previous_dialogs_ = nullptr;
};

// Shows caption and text in a modal FLTK box and returns when it is closed
// (IDOK). The box runs FLTK's own loop, which keeps serving the platform loop
// (see fltk_loop.h).
int ShowMessageBox(const char* text, const char* caption, unsigned type);

}  // namespace host::desktop
