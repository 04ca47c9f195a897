#include "host/desktop/front_end.h"

#include "host/desktop/fltk.h"

#include <cstdlib>
#include <utility>

#include "host/desktop/fltk_loop.h"
#include "host/desktop/platform_views.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sdk/change_watch.h"

namespace host::desktop {
namespace {

// How often the elapsed time is read while nothing else changes.
constexpr std::int64_t kClockTickMs = 250;

}  // namespace

struct FrontEnd::Parts {
  Parts(platform::MessageLoop& loop_in, HWND player)
      : loop(loop_in),
        player_window(player),
        bridge(loop_in),
        watch(player, [this](WPARAM) { ChangeSeen(); }) {}

  ~Parts() {
    if (tick != 0) loop.CancelTimer(tick);
    *alive = false;
    if (window) window->hide();
    window.reset();
    // Hiding is done by the time X has seen it; nothing waits for that.
    Fl::flush();
  }

  void ChangeSeen() {
    if (!window || refresh_posted) return;
    refresh_posted = true;
    // Posted, so that a burst of changes (a page of commands, a hook that
    // sets a position and presses play) is read back once.
    std::shared_ptr<bool> still = alive;
    loop.PostTask([this, still] {
      if (!*still) return;
      refresh_posted = false;
      window->Refresh(true);
    });
  }

  void Tick() {
    tick = loop.AddTimer(kClockTickMs, [this] {
      tick = 0;
      Tick();
    });
    if (window) window->Refresh(false);
  }

  platform::MessageLoop& loop;
  HWND player_window;
  FltkLoop bridge;
  PlatformViews views;
  sdk::ChangeWatch watch;
  std::unique_ptr<MainWindow> window;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool refresh_posted = false;
  platform::MessageLoop::TimerId tick = 0;
};

std::unique_ptr<FrontEnd> FrontEnd::Open(platform::MessageLoop& loop, HWND player_window,
                                         std::string* why) {
  why->clear();
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  // Opened here rather than by FLTK, which ends the program when it cannot.
  Display* display = XOpenDisplay(name);
  if (display == nullptr) {
    *why = std::string("cannot open the display ") + name;
    return nullptr;
  }
  fl_open_display(display);
  Fl::scheme("gtk+");
  return std::unique_ptr<FrontEnd>(new FrontEnd(std::make_unique<Parts>(loop, player_window)));
}

FrontEnd::FrontEnd(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FrontEnd::~FrontEnd() = default;

void FrontEnd::Stop() {
  if (parts_->tick != 0) parts_->loop.CancelTimer(parts_->tick);
  parts_->tick = 0;
  parts_->views.Retire();
  parts_->bridge.Stop();
}

void FrontEnd::Raise() {
  // FLTK's show of a window already shown deiconifies and raises it.
  if (parts_->window) parts_->window->show();
}

void FrontEnd::Show(std::vector<PluginMenuEntry> plugins) {
  Parts& parts = *parts_;
  parts.window =
      std::make_unique<MainWindow>(sdk::PlayerClient(parts.player_window), std::move(plugins));
  HWND player = parts.player_window;
  parts.window->on_close = [player] { platform::SendMessage(player, WM_CLOSE, 0, 0); };
  parts.window->Refresh(true);
  parts.window->show();
  parts.Tick();
}

}  // namespace host::desktop
