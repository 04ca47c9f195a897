/*
 * Turns a command id into a new handler object through a constant table with one maker function
 * per id. Most rows make a handler class of their own; the button rows share one class and differ
 * in the button fixed at compile time. The id is used directly as the index, so the rows must
 * stand in id order, and two compile-time checks stop a build whose table breaks that.
 */
#include "plugin/commands/command_handlers.h"

#include <iterator>

#include "plugin/commands/art_command.h"
#include "plugin/commands/events_command.h"
#include "plugin/commands/library_commands.h"
#include "plugin/commands/login_commands.h"
#include "plugin/commands/now_playing_commands.h"
#include "plugin/commands/playback_commands.h"
#include "plugin/commands/playlist_commands.h"
#include "plugin/commands/queue_commands.h"
#include "plugin/commands/settings_command.h"
#include "plugin/settings/command_table.h"
#include "sdk/player_operations.h"

namespace {

using Make = std::unique_ptr<CommandHandler> (*)(HttpRequest&, ResponseWriter&);

// Each instantiation has the signature of Make, so it can stand in the table as a plain function
// pointer. Handler needs a constructor that takes the request and the writer.
template <class Handler>
std::unique_ptr<CommandHandler> MakeHandler(HttpRequest& request, ResponseWriter& writer) {
  return std::make_unique<Handler>(request, writer);
}

// The commands that press one of the player's buttons.
template <sdk::Button kButton>
std::unique_ptr<CommandHandler> MakeButton(HttpRequest& request, ResponseWriter& writer) {
  // The button is a template argument because a plain function pointer has no room to carry it.
  return std::make_unique<ButtonCommand>(request, writer, kButton);
}

struct Registration {
  // Serves the order check only; the lookup goes by index and does not read it.
  CommandId id;
  Make make;
};

// The handler of every command, by id; its name is in kCommandNames.
constexpr Registration kRegistry[] = {
    {CMD_PLAY, &MakeHandler<PlayCommand>},
    {CMD_STOP, &MakeButton<sdk::kButtonStop>},
    {CMD_NEXT, &MakeButton<sdk::kButtonNext>},
    {CMD_PREV, &MakeButton<sdk::kButtonPrevious>},
    {CMD_QUEUE, &MakeHandler<QueueCommand>},
    {CMD_CURRENT, &MakeHandler<CurrentCommand>},
    {CMD_SHOW_QUEUE, &MakeHandler<ShowQueueCommand>},
    {CMD_PLAYLIST, &MakeHandler<PlaylistCommand>},
    {CMD_BLOCK, &MakeHandler<BlockCommand>},
    {CMD_SHOW_BLOCK, &MakeHandler<ShowBlockCommand>},
    {CMD_CONNECT, &MakeHandler<ConnectCommand>},
    {CMD_LOAD, &MakeHandler<LoadCommand>},
    {CMD_PAUSE, &MakeButton<sdk::kButtonPause>},
    {CMD_SHUFFLE, &MakeButton<sdk::kButtonShuffle>},
    {CMD_REPEAT, &MakeButton<sdk::kButtonRepeat>},
    {CMD_LOGOUT, &MakeHandler<LogoutCommand>},
    {CMD_REMOVE_QUEUE, &MakeHandler<RemoveQueueCommand>},
    {CMD_REMOVE_BLOCK, &MakeHandler<RemoveBlockCommand>},
    {CMD_CLEAR_PLAYLIST, &MakeHandler<ClearPlaylistCommand>},
    {CMD_REMOVE, &MakeHandler<RemoveCommand>},
    {CMD_VOLUME, &MakeHandler<VolumeCommand>},
    {CMD_SETTINGS, &MakeHandler<SettingsCommand>},
    {CMD_SEEK, &MakeHandler<SeekCommand>},
    {CMD_STATUS, &MakeHandler<StatusCommand>},
    {CMD_MOVE, &MakeHandler<MoveCommand>},
    {CMD_ART, &MakeHandler<ArtCommand>},
    {CMD_EVENTS, &MakeHandler<EventsCommand>},
    {CMD_SEARCH, &MakeHandler<SearchCommand>},
    {CMD_BROWSE, &MakeHandler<BrowseCommand>},
    {CMD_ADD, &MakeHandler<AddCommand>},
};
// The array takes its size from its rows, so a forgotten row would otherwise compile and leave the
// last id pointing past the end.
static_assert(std::size(kRegistry) == CommandTable::kCommandCount,
              "every command has a handler, and every handler a command");
// Two swapped rows would pass the count check, yet each id would run the other's command.
static_assert(InIdOrder(kRegistry), "a command's handler must stand at its id");

}  // namespace

std::unique_ptr<CommandHandler> MakeCommandHandler(int id, HttpRequest& request,
                                                   ResponseWriter& writer) {
  // The table has exactly kCommandCount rows, so this test keeps the index below inside it.
  if (id < 0 || id >= CommandTable::kCommandCount) return nullptr;
  return kRegistry[id].make(request, writer);
}
