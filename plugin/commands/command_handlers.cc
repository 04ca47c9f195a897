#include "plugin/commands/command_handlers.h"

#include "platform/messages.h"
#include "plugin/settings/command_table.h"
#include "plugin/commands/login_commands.h"
#include "plugin/commands/playback_commands.h"
#include "plugin/commands/playlist_commands.h"
#include "plugin/commands/queue_commands.h"
#include "plugin/commands/settings_command.h"

std::unique_ptr<CommandHandler> MakeCommandHandler(int id, HttpRequest& request,
                                                   ResponseWriter& writer) {
  auto button = [&](WPARAM command) {
    return std::make_unique<ButtonCommand>(request, writer, command);
  };
  switch (id) {
    case CMD_PLAY: return std::make_unique<PlayCommand>(request, writer);
    case CMD_STOP: return button(WINAMP_BUTTON4);
    case CMD_NEXT: return button(WINAMP_BUTTON5);
    case CMD_PREV: return button(WINAMP_BUTTON1);
    case CMD_QUEUE: return std::make_unique<QueueCommand>(request, writer);
    case CMD_CURRENT: return std::make_unique<CurrentCommand>(request, writer);
    case CMD_SHOW_QUEUE: return std::make_unique<ShowQueueCommand>(request, writer);
    case CMD_PLAYLIST: return std::make_unique<PlaylistCommand>(request, writer);
    case CMD_BLOCK: return std::make_unique<BlockCommand>(request, writer);
    case CMD_SHOW_BLOCK: return std::make_unique<ShowBlockCommand>(request, writer);
    case CMD_CONNECT: return std::make_unique<ConnectCommand>(request, writer);
    case CMD_LOAD: return std::make_unique<LoadCommand>(request, writer);
    case CMD_PAUSE: return button(WINAMP_BUTTON3);
    case CMD_SHUFFLE: return button(WINAMP_FILE_SHUFFLE);
    case CMD_REPEAT: return button(WINAMP_FILE_REPEAT);
    case CMD_LOGOUT: return std::make_unique<LogoutCommand>(request, writer);
    case CMD_REMOVE_QUEUE: return std::make_unique<RemoveQueueCommand>(request, writer);
    case CMD_REMOVE_BLOCK: return std::make_unique<RemoveBlockCommand>(request, writer);
    case CMD_CLEAR_PLAYLIST: return std::make_unique<ClearPlaylistCommand>(request, writer);
    case CMD_REMOVE: return std::make_unique<RemoveCommand>(request, writer);
    case CMD_VOLUME: return std::make_unique<VolumeCommand>(request, writer);
    case CMD_SETTINGS: return std::make_unique<SettingsCommand>(request, writer);
    default: return nullptr;
  }
}
