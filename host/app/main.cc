// quelvar-player: the player. It reads its arguments and hands them to the
// app (player_app.h), which starts the output, the player, the window and
// the plug-ins, runs the message loop until something stops it, and stops
// the parts again in reverse order, so the plug-ins save their settings.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/app/arguments.h"
#include "host/app/player_app.h"
#include "host/plugins/plugin_places.h"
#include "platform/module.h"

namespace {

void NotAnAddressOfTheProgram() {}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// HOME, or the account's home folder when HOME is not set (a service
// started with a bare environment).
std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir) {
      home = account->pw_dir;
    }
  }
  return home;
}

// The Plugins folder beside the program, or the installed player's two.
PluginPlaces DefaultPlugins() {
  const std::string program_folder =
      platform::ModuleFolder(reinterpret_cast<const void*>(&NotAnAddressOfTheProgram));
  return DefaultPluginPlaces(program_folder,
                             UserPluginFolder(Environment("XDG_DATA_HOME"), HomeFolder()));
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  host::app::Arguments args;
  const PluginPlaces default_plugins = DefaultPlugins();
  const int parsed = host::app::ParseArguments(argc, argv, default_plugins, &args);
  if (parsed >= 0) return parsed;
  if (args.help) {
    host::app::PrintHelp(default_plugins);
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
