// quelvar-player: the player. It reads its arguments and hands them to the
// app (player_app.h), which starts the output, the player, the window and
// the plug-ins, runs the message loop until something stops it, and stops
// the parts again in reverse order, so the plug-ins save their settings.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/app/arguments.h"
#include "host/app/player_app.h"
#include "platform/module.h"

namespace {

constexpr const char* kPluginFolderName = "Plugins";

void NotAnAddressOfTheProgram() {}

// The Plugins folder beside the program.
std::string DefaultPluginFolder() {
  const std::string folder =
      platform::ModuleFolder(reinterpret_cast<const void*>(&NotAnAddressOfTheProgram));
  return folder.empty() ? std::string("./") + kPluginFolderName : folder + kPluginFolderName;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  host::app::Arguments args;
  const int parsed = host::app::ParseArguments(argc, argv, DefaultPluginFolder(), &args);
  if (parsed >= 0) return parsed;
  if (args.help) {
    host::app::PrintHelp(DefaultPluginFolder());
    return 0;
  }

  host::app::PlayerApp app;
  if (!app.Start(args)) return host::app::kExitFailure;
  app.Run();
  if (app.Finish()) {
    // Ends before anything a tag worker still uses is torn down; the
    // plug-ins' work is saved by now.
    std::fflush(nullptr);
    _exit(0);
  }
  return 0;
}
