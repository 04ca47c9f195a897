// The player on the session bus, as desktops and media keys expect it
// (MPRIS): the name org.mpris.MediaPlayer2.quelvar, and at
// /org/mpris/MediaPlayer2 the interfaces org.mpris.MediaPlayer2 (identity,
// Quit, Raise) and org.mpris.MediaPlayer2.Player (the transport, seeking,
// opening a URI, and the properties of what plays).
//
// The service reaches the player only as a plug-in does: every method is a
// message to the main window through sdk::PlayerClient, so the plug-ins'
// hooks see them (Next goes through a plug-in's track advance), and every
// property is read the same way. It learns of changes from the player's
// change notice and sends PropertiesChanged with what differs from what it
// last announced; a seek (from the bus or anywhere else) is announced with
// Seeked, since Position itself is never announced.
//
// GDBus runs on a GMainContext of the service's own, pumped on the platform
// message loop (glib_pump.h): no GLib main loop and no thread of ours.
//
// Thread: the player's user-interface thread, for everything.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/message_loop.h"
#include "platform/types.h"

namespace host::mpris {

inline constexpr const char* kBusName = "org.mpris.MediaPlayer2.quelvar";

struct MprisOptions {
  // The well-known name; a second player, finding it taken, takes
  // "<bus_name>.instance<pid>" as MPRIS allows.
  std::string bus_name = kBusName;
  // Brings the player's window to the front; empty without a window, and
  // CanRaise is then false.
  std::function<void()> raise;
  // mpris:artUrl of a playlist entry: a URL of its cover art, or empty when
  // there is none (the key is then left out). Empty function: never any.
  std::function<std::string(std::size_t entry)> art_url;
  // Where the service says what went wrong (no bus, the name lost).
  std::function<void(const std::string&)> note;
};

class MprisService {
 public:
  // Connects to the session bus named by DBUS_SESSION_BUS_ADDRESS (or the
  // user's bus socket in XDG_RUNTIME_DIR), asks for the name and serves
  // player, which is the player's main window. Null when there is no bus or
  // it cannot be reached: the reason is noted once, and the player goes on
  // without. No bus is ever started for the player.
  // REQUIRES: loop and player outlive the service; install it before the
  // plug-ins start and end it after they stopped, like any watch over the
  // player's window.
  static std::unique_ptr<MprisService> Start(platform::MessageLoop& loop, HWND player,
                                             MprisOptions options);
  ~MprisService();
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;

  struct Impl;

 private:
  explicit MprisService(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host::mpris
