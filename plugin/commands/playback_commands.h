// The transport and volume commands: play, stop, next, prev, pause, shuffle,
// repeat and volume. Each sends one or two messages to the player's main
// window and answers with the current-song page; only volume can refuse.
#pragma once

#include "platform/types.h"
#include "plugin/render/status_page.h"
#include "plugin/server/command_handler.h"
#include "sdk/player_operations.h"

// stop, next, prev, pause, shuffle and repeat: one WM_COMMAND button, then the
// current-song page. "next" goes through the plug-in's own hook on the main
// window, so it advances by the song queue and the block list like the end
// of a track does.
class ButtonCommand : public CommandHandler {
 public:
  ButtonCommand(HttpRequest& request, ResponseWriter& writer, sdk::Button button)
      : CommandHandler(request, writer), button_(button) {}
  void Execute(PluginState& state) override;

 private:
  sdk::Button button_;
};

// play [&pos=]: a valid position is selected first; an invalid one is dropped
// silently. Then the play button and the current-song page.
class PlayCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// volume &pos= (0..100, sent as pos * 2.5 cut to the player's 0..255 scale) or
// &type=mute / unmute (any case) with the volume remembered in
// RememberedVolume() (render/status_page.h, which reports the mute) between
// the two.
class VolumeCommand : public CommandHandler {
 public:
  static constexpr int kMaxWebVolume = 100;
  static constexpr int kNoRememberedVolume = ::kNoRememberedVolume;
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// The player volume for a web volume 0..100: times 2.5, the fraction cut off.
constexpr int WebToPlayerVolume(int web_volume) { return web_volume * 5 / 2; }
