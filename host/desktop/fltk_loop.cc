#include "host/desktop/fltk_loop.h"

#include "host/desktop/fltk.h"

namespace host::desktop {
namespace {

// Fl::wait's own "forever".
constexpr double kForever = 1e20;
// Escapes given to one window before it is hidden outright.
constexpr int kEscapesPerWindow = 3;

// Closes what holds FLTK in a loop of its own: a menu holds the grab, a box
// or a chooser is modal. Each gets Escape, which ends a menu and cancels a
// box or a chooser; one that does not go is hidden.
void CloseToolkitLoops() {
  Fl_Window* last = nullptr;
  int tries = 0;
  while (Fl_Window* holder = Fl::grab() != nullptr ? Fl::grab() : Fl::modal()) {
    tries = holder == last ? tries + 1 : 0;
    last = holder;
    if (tries >= kEscapesPerWindow) {
      holder->hide();
      if (Fl::grab() == holder) Fl::grab(nullptr);
      continue;
    }
    Fl::e_keysym = FL_Escape;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>("\033");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, holder);
  }
}

}  // namespace

FltkLoop::FltkLoop(platform::MessageLoop& loop) : loop_(loop) {
  Fl::add_fd(loop_.EpollFd(), FL_READ, &FltkLoop::OnReadable, this);
  // Checks run before every FLTK wait, nested ones included: a timer added
  // by whatever ran since gets its FLTK timeout before the wait starts.
  Fl::add_check(&FltkLoop::BeforeWait, this);
  loop_.SetWaiter([](int, int timeout_ms) {
    // Returns once something was handled: an X event, the descriptor's
    // callback or a timeout. The platform loop then collects what is ready.
    Fl::wait(timeout_ms < 0 ? kForever : timeout_ms / 1000.0);
  });
}

FltkLoop::~FltkLoop() {
  loop_.SetWaiter(nullptr);
  Fl::remove_check(&FltkLoop::BeforeWait, this);
  Fl::remove_timeout(&FltkLoop::OnTimerDue, this);
  if (!stopped_) Fl::remove_fd(loop_.EpollFd());
}

void FltkLoop::OnReadable(int, void* self) { static_cast<FltkLoop*>(self)->Pump(); }

void FltkLoop::OnTimerDue(void* self) {
  auto* bridge = static_cast<FltkLoop*>(self);
  bridge->timeout_set_ = false;
  // FLTK runs due timeouts at the start of Fl::wait and then goes on to
  // wait: after work done here, a run that waits through Fl::wait must get
  // to look at its condition first, so the descriptor is made readable.
  if (bridge->Pump() > 0) bridge->loop_.Wake();
}

void FltkLoop::BeforeWait(void* self) {
  auto* bridge = static_cast<FltkLoop*>(self);
  if (bridge->stopped_) {
    CloseToolkitLoops();
  } else {
    bridge->FollowTimers();
  }
}

void FltkLoop::Stop() {
  if (stopped_) return;
  stopped_ = true;
  Fl::remove_timeout(&FltkLoop::OnTimerDue, this);
  timeout_set_ = false;
  Fl::remove_fd(loop_.EpollFd());
}

int FltkLoop::Pump() {
  // Re-entrant: a callback of this round may open a box whose own FLTK loop
  // calls back here, and the platform loop allows the nested round.
  ++pumped_;
  const int dispatched = loop_.RunOnce(0);
  FollowTimers();
  return dispatched;
}

void FltkLoop::FollowTimers() {
  if (stopped_) return;
  const std::int64_t due_ms = loop_.MsUntilNextTimer();
  if (timeout_set_) Fl::remove_timeout(&FltkLoop::OnTimerDue, this);
  timeout_set_ = due_ms >= 0;
  if (timeout_set_)
    Fl::add_timeout(static_cast<double>(due_ms) / 1000.0, &FltkLoop::OnTimerDue, this);
}

}  // namespace host::desktop
