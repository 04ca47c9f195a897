// The now-playing commands: seek, status and move. Like every command they
// answer HTML or XML with the diagnostics block, and a refusal changes
// nothing.
#pragma once

#include "plugin/server/command_handler.h"

// seek &time=SECONDS (a decimal number, seek_time.h): moves the playing or
// paused song there, through the player's own seek (the one its window's
// seek bar uses), and answers the current-song page. Refusals:
// "Time Parameter Missing or Invalid" (no number), "No Song Is Playing"
// (stopped), "The Playing Stream Cannot Seek", and "Seek Time Is Outside of
// the Song" (before its start, or at or past its length).
class SeekCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// status: the now-playing state (render/status_page.h) in one answer.
class StatusCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// move &from=A &to=B [&list=playlist|queue]: the playlist entry at A is put
// at B, the entries between moving by one; the current entry stays the
// current one and a playing song plays on. Every queued position follows
// its song (SongQueue::FollowMove): queued 5 and 7 with 7 moved to 2 are
// 6 and 2. The block list holds file names, so it needs nothing. Answers
// "Song id A moved to B in playlist".
// With &list=queue, A and B are places in the song queue (0 the front, as
// show_queue lists it) and the queue alone is reordered: "Song Queue entry
// A moved to B".
// Refusals: "From and/or To Parameters Missing or Invalid", "Song Position
// Outside of Playlist Range", "Queue Position Outside of Song Queue Range"
// and "Invalid List Parameter".
class MoveCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};
