// The handler of each web command, by id: the registry that, with the
// commands' names (settings/command_table.h), is the one list of commands.
#pragma once

#include <memory>

#include "plugin/server/command_handler.h"

// A new handler for command id bound to the request and writer, or null for
// an id no command has.
std::unique_ptr<CommandHandler> MakeCommandHandler(int id, HttpRequest& request,
                                                   ResponseWriter& writer);
