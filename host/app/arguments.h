// The player's command line: its options and the paths to add, and the help
// text that describes them.
#pragma once

#include <string>
#include <vector>

#include "host/output/output_choice.h"
#include "host/plugins/plugin_places.h"

namespace host::app {

inline constexpr const char* kProgram = "quelvar-player";
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 1;

struct Arguments {
  // The default places, or --plugins DIR alone (loaded where it is).
  PluginPlaces plugins;
  OutputChoice output;
  std::vector<std::string> paths;  // as given, in order
  std::string library_file;        // --library; empty: the default place
  bool help = false;
  bool headless = false;
};

// Parses argv. Returns -1 when the arguments are good (and fills *out, the
// plug-in places defaulting to default_plugins), else the exit status of a
// usage error, which has then been written to standard error.
int ParseArguments(int argc, const char* const* argv, const PluginPlaces& default_plugins,
                   Arguments* out);

// Writes the help text to standard output, naming the default places. The
// man page (dist/quelvar-player.1) says the same; keep the two in step.
void PrintHelp(const PluginPlaces& default_plugins);

// One line on standard error, "quelvar-player: message".
void Note(const std::string& message);

}  // namespace host::app
