/*
 * Draws a bar filled to a share from 0 to 1 and turns pointer positions back into shares. Drags
 * move the fill through SetShare, as the owner does, while on_seek carries the requests out.
 * Drawing and pointer arithmetic both measure inside the box's frame, so the fill ends under the
 * pointer.
 */
#include "host/desktop/seek_bar.h"

#include "host/desktop/fltk.h"

#include <algorithm>
#include <cmath>

namespace host::desktop {

SeekBar::SeekBar(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_DOWN_BOX);
  color(FL_BACKGROUND2_COLOR);
  selection_color(fl_rgb_color(66, 133, 244));
}

void SeekBar::SetShare(double share) {
  share = std::clamp(share, 0.0, 1.0);
  const int inner = std::max(0, w() - Fl::box_dw(box()));
  // Compares filled pixels, not shares: with 200 inner pixels, 0.500 and 0.501 both come to 100
  // and nothing is redrawn.
  const bool visible_change = std::lround(share * inner) != std::lround(share_ * inner);
  share_ = share;
  if (visible_change) redraw();
}

void SeekBar::draw() {
  draw_box();
  const int x0 = x() + Fl::box_dx(box());
  const int y0 = y() + Fl::box_dy(box());
  const int inner_w = w() - Fl::box_dw(box());
  const int inner_h = h() - Fl::box_dh(box());
  const int filled = static_cast<int>(std::lround(share_ * inner_w));
  if (filled > 0) {
    fl_color(active_r() ? selection_color() : fl_inactive(selection_color()));
    fl_rectf(x0, y0, filled, inner_h);
  }
}

double SeekBar::ShareAt(int event_x) const {
  // At least 1, because it divides below. With the inner left edge at 12 and a width of 200, a
  // pointer at 62 gives 0.25.
  const int inner_w = std::max(1, w() - Fl::box_dw(box()));
  return std::clamp(static_cast<double>(event_x - x() - Fl::box_dx(box())) / inner_w, 0.0, 1.0);
}

int SeekBar::handle(int event) {
  switch (event) {
    case FL_PUSH:
      // FLTK sends the drag and release to the widget that took the push, so refusing it here
      // keeps other buttons out of both.
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      dragged_ = false;
      if (seekable_ && on_seek) on_seek(ShareAt(Fl::event_x()));
      return 1;
    case FL_DRAG:
      // Shown while dragging, sought once at the release: a seek per motion
      // event would keep a real output busy seeking.
      dragged_ = true;
      if (seekable_) SetShare(ShareAt(Fl::event_x()));
      return 1;
    case FL_RELEASE:
      if (dragged_ && seekable_ && on_seek) on_seek(ShareAt(Fl::event_x()));
      dragged_ = false;
      return 1;
    default: return Fl_Widget::handle(event);
  }
}

}  // namespace host::desktop
