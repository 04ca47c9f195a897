// A toggle that shows one on/off state of the player so that it reads at a
// glance: while on it is sunk, filled with a strong colour and labelled
// "<name> on" in bold white; while off it is raised, grey and labelled
// "<name> off". The words say it without the colour.
//
// A click toggles what the button shows and calls its callback, as any FLTK
// toggle button; the owner then sets value() to what the player says.
//
// Thread: the front end's thread.
#pragma once

#include "host/desktop/fltk.h"

#include <string>

namespace host::desktop {

class StateToggle : public Fl_Button {
 public:
  StateToggle(int x, int y, int w, int h, const std::string& name);

  // The look of each state.
  static Fl_Color OnColor();
  static Fl_Color OffColor();

 protected:
  void draw() override;

 private:
  std::string on_label_;
  std::string off_label_;
};

}  // namespace host::desktop
