// The song queue and block list commands: queue, show_queue, remove_queue,
// block, show_block and remove_block. Every parameter names a playlist
// position, also where it is called id.
#pragma once

#include "plugin/server/command_handler.h"

// queue &pos=: appends a valid position (repeats allowed) and answers with the
// indexed-song page for it.
class QueueCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// show_queue: the special page listing the queue front to back.
class ShowQueueCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// remove_queue &id=: takes the first queued entry equal to id out. No range
// check: id is only compared with the queued positions.
class RemoveQueueCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// block &pos=: adds the file name of a valid position to the block list and
// answers with the indexed-song page; a name already listed (any letter
// case, from any position) is refused.
class BlockCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// show_block: the special page listing the blocked names in their order.
class ShowBlockCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// remove_block &id=: takes the file name now at playlist position id off the
// block list; a position without a file removes nothing.
class RemoveBlockCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};
