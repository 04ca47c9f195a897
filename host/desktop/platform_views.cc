/*
 * Routes the platform's message boxes and dialogs to FLTK for as long as one object lives. The
 * constructor swaps its own views in and keeps the ones it replaced; the box handler then picks,
 * per call, FLTK, the earlier handler or standard error; the destructor hands the kept views back.
 */
#include "host/desktop/platform_views.h"

#include "host/desktop/fltk.h"

#include <cstdio>
#include <string>
#include <utility>

namespace host::desktop {

int ShowMessageBox(const char* text, const char* caption, unsigned type) {
  fl_message_title(caption != nullptr ? caption : "");
  // "%s": the text is the plug-in's, not a format.
  if ((type & platform::MB_ICONERROR) != 0) {
    fl_alert("%s", text != nullptr ? text : "");
  } else {
    fl_message("%s", text != nullptr ? text : "");
  }
  return platform::IDOK;
}

PlatformViews::PlatformViews() {
  previous_dialogs_ = platform::SetDialogView(&dialogs_);
  previous_box_ = platform::SetMessageBoxHandler(
      [this](HWND owner, const char* text, const char* caption, unsigned type) {
        // The thread is compared first, so a call from another thread never reads retired_, which
        // is a plain bool without a lock.
        if (std::this_thread::get_id() == thread_ && !retired_)
          return ShowMessageBox(text, caption, type);
        if (previous_box_) return previous_box_(owner, text, caption, type);
        // The headless way, in one write so that halves do not interleave.
        std::string line = std::string(caption != nullptr ? caption : "") + ": " +
                           (text != nullptr ? text : "") + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        return platform::IDOK;
      });
}

void PlatformViews::Retire() { retired_ = true; }

PlatformViews::~PlatformViews() {
  platform::SetDialogView(previous_dialogs_);
  platform::SetMessageBoxHandler(std::move(previous_box_));
}

}  // namespace host::desktop
