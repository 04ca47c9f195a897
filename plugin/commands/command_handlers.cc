// Placeholder until the command handlers land: no command has a handler yet,
// so the dispatcher answers every command as invalid rather than pretending.
#include "plugin/commands/command_handlers.h"

std::unique_ptr<CommandHandler> MakeCommandHandler(int, HttpRequest&, ResponseWriter&) {
  return nullptr;
}
