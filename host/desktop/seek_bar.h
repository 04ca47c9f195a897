// The progress bar of the playing track: it fills with the elapsed share of
// the track, and a click (or a drag) asks to seek to the share under the
// pointer.
#pragma once

#include "host/desktop/fltk.h"

#include <functional>

namespace host::desktop {

class SeekBar : public Fl_Widget {
 public:
  SeekBar(int x, int y, int w, int h);

  // 0..1; out-of-range values are clamped. Redraws only on a visible change.
  void SetShare(double share);
  double share() const { return share_; }
  // True while the pointer drags the bar, which then shows the pointer's share.
  bool dragging() const { return dragged_; }
  // Without a known length a click has nothing to seek to.
  void SetSeekable(bool seekable) { seekable_ = seekable; }
  // Called with the share under the pointer when the bar is pressed, and
  // again where a drag is let go.
  std::function<void(double share)> on_seek;

 protected:
  void draw() override;
  int handle(int event) override;

 private:
  double ShareAt(int event_x) const;
  double share_ = 0;
  bool seekable_ = false;
  bool dragged_ = false;
};

}  // namespace host::desktop
