#include "host/desktop/state_toggle.h"

namespace host::desktop {

StateToggle::StateToggle(int x, int y, int w, int h, const std::string& name)
    : Fl_Button(x, y, w, h), on_label_(name + " on"), off_label_(name + " off") {
  type(FL_TOGGLE_BUTTON);
  box(FL_UP_BOX);
  down_box(FL_DOWN_BOX);
  color(OffColor());
  selection_color(OnColor());
  label(off_label_.c_str());
}

Fl_Color StateToggle::OnColor() { return fl_rgb_color(25, 118, 210); }
Fl_Color StateToggle::OffColor() { return FL_BACKGROUND_COLOR; }

void StateToggle::draw() {
  // Chosen as it is drawn, so that the look follows the value however it
  // was set: by the owner, or by the toolkit while the mouse holds it down.
  const bool on = value() != 0;
  label(on ? on_label_.c_str() : off_label_.c_str());
  labelfont(on ? FL_HELVETICA_BOLD : FL_HELVETICA);
  labelcolor(on ? FL_WHITE : fl_rgb_color(70, 70, 70));
  Fl_Button::draw();
}

}  // namespace host::desktop
