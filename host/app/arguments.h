// The player's command line: its options and the paths to add, and the help
// text that describes them.
#pragma once

#include <string>
#include <vector>

#include "host/output/output_choice.h"

namespace host::app {

inline constexpr const char* kProgram = "quelvar-player";
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 1;

struct Arguments {
  std::string plugin_folder;  // never empty after parsing, unless help
  OutputChoice output;
  std::vector<std::string> paths;  // as given, in order
  std::string library_file;        // --library; empty: the default place
  bool help = false;
  bool headless = false;
};

// Parses argv. Returns -1 when the arguments are good (and fills *out, the
// plug-in folder defaulting to default_plugin_folder), else the exit status
// of a usage error, which has then been written to standard error.
int ParseArguments(int argc, const char* const* argv, const std::string& default_plugin_folder,
                   Arguments* out);

// Writes the help text to standard output.
void PrintHelp(const std::string& default_plugin_folder);

// One line on standard error, "quelvar-player: message".
void Note(const std::string& message);

}  // namespace host::app
