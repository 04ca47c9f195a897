// The playlist commands: current, playlist, remove, clear_playlist and load.
#pragma once

#include "plugin/server/command_handler.h"

// current [&pos=]: the current-song page, or the indexed-song page for a
// valid position; "Song Position Outside of Playlist Range" otherwise.
class CurrentCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// playlist [&offset=][&limit=]: the playlist page with both numbers as read
// (absent reads 0; a limit of 0 means to the end).
class PlaylistCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// remove &pos=: deletes a valid entry through the playlist editor window and
// answers "Song id <pos> removed from playlist".
class RemoveCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// clear_playlist: empties the playlist; the song queue and the block list
// stay as they are.
class ClearPlaylistCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// load &filename= &type=song|playlist: the name, with only "%20" decoded, must
// exist (load_name.h); "song" appends it, "playlist" replaces the playlist with
// it. Playback is not started.
class LoadCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};
