// The platform's dialogs on the desktop: each modal dialog shown as an FLTK
// window built from the dialog's windows and kept in step with them, with
// what a person does turned into the calls of platform/dialog_input.h. The
// state stays in the platform; the widgets only show it, so the dialog
// behaves the same here as under a test's driver.
//
// Dialog units become pixels through the measured size of the font used: a
// sans-serif at the pixel size of 8 points on a 96 dpi screen.
//
// Thread: FLTK's, which is the platform loop's.
#pragma once

#include <map>

#include "platform/dialog.h"

class Fl_Window;

namespace host::desktop {

class SyncedWidget;
class DialogWindow;

class DialogView : public platform::DialogView {
 public:
  // Measures the font and sets the platform's base units from it.
  // REQUIRES: the display is open.
  DialogView();
  ~DialogView() override;

  void ModalStarted(HWND dialog) override;
  void ModalEnded(HWND dialog) override;
  void WindowChanged(HWND window) override;
  void BringToFront(HWND dialog) override;

  // The FLTK window showing dialog, or null.
  Fl_Window* WindowOf(HWND dialog) const;

 private:
  // Makes the widget of a page or control and, for a page, of what it holds;
  // x, y: where its parent's client area lies in the window.
  void Build(HWND window, int x, int y);
  // Puts a parent's widgets in the platform's z order (the last on top).
  void Restack(HWND parent);
  void Forget(HWND window);

  std::map<HWND, SyncedWidget*> widgets_;
  std::map<HWND, DialogWindow*> windows_;  // FLTK deletes them (Fl::delete_widget)
};

}  // namespace host::desktop
