// The handler of each web command, by id.
#pragma once

#include <memory>

#include "plugin/server/command_handler.h"

// A new handler for command id (0..21) bound to the request and writer, or
// null for an id without a handler.
std::unique_ptr<CommandHandler> MakeCommandHandler(int id, HttpRequest& request,
                                                   ResponseWriter& writer);
