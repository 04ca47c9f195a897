/*
 * Turns the command line into an Arguments record and writes the player's messages and help.
 * ParseArguments makes one pass from left to right, storing each value as it meets it, and leaves
 * at the first bad argument through UsageError, which writes by way of Note. The default plug-in
 * places are filled in only after the pass, when no folder was named. PrintHelp is separate from
 * parsing: the caller runs it once parsing has succeeded and the help flag is set.
 */
#include "host/app/arguments.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "host/plugins/plugin_loader.h"

namespace host::app {
namespace {

// Hands back the exit status, so a caller can report and leave in one return statement.
int UsageError(const std::string& message) {
  Note(message);
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
  return kExitUsage;
}

// This player's plug-in folders, for the help text.
std::string PlacesLines(const PluginPlaces& places) {
  // Without a user folder there is one line to show. With one, the second line's eleven spaces and
  // "and " make 15 characters, the width of "This player's: ", so both folders start in the same
  // column.
  if (places.user_folder.empty()) return "This player's: " + places.system_folder + "\n";
  return "This player's: " + places.system_folder + "\n           and " + places.user_folder + "\n";
}

}  // namespace

// The message is passed as an argument and not as the format, so a percent sign in a path or
// option prints as it is.
void Note(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

// After a usage error, *out keeps what the earlier arguments stored and its plug-in places have
// not been defaulted, so it is not to be used. When an option is repeated the last value wins,
// while paths add up.
int ParseArguments(int argc, const char* const* argv, const PluginPlaces& default_plugins,
                   Arguments* out) {
  bool options_done = false;
  // Starts at 1 because argv[0] is the program's name. The body also moves i forward when an
  // option takes its value from the next argument.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" and an empty argument count as paths. Once "--" has been seen everything does, so
    // "-- --headless -x" adds two paths and sets no option; a second "--" would be a path as well.
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      out->paths.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      // Parsing goes on after the help flag, so "--help --verbose" is still a usage error and
      // prints no help.
      out->help = true;
    } else if (arg == "--headless") {
      out->headless = true;
    } else if (arg == "--plugins") {
      // With argc 2 and i 1 there is no next argument, and 1 + 1 >= 2 stops here before argv is
      // read past its last argument. Whatever does follow is taken as the folder, even if it
      // starts with a dash.
      if (i + 1 >= argc) return UsageError("--plugins needs a folder");
      // The user folder is left empty on purpose: PlayerApp::StartPlugins takes that as the sign
      // to load this one folder directly, without the links made for an installed player.
      out->plugins = {argv[++i], ""};
    } else if (arg.rfind("--plugins=", 0) == 0) {
      out->plugins = {arg.substr(std::strlen("--plugins=")), ""};
    } else if (arg == "--library") {
      if (i + 1 >= argc) return UsageError("--library needs a file");
      out->library_file = argv[++i];
    } else if (arg.rfind("--library=", 0) == 0) {
      out->library_file = arg.substr(std::strlen("--library="));
      // An empty library_file stands for the default place, so an empty value after the equals
      // sign is refused here and does not silently select that place.
      if (out->library_file.empty()) return UsageError("--library needs a file");
    } else if (arg == "--output" || arg.rfind("--output=", 0) == 0) {
      // Both spellings share this branch so that the value is checked in one place. The test for a
      // missing value has to come before the read below, which steps i forward.
      if (arg == "--output" && i + 1 >= argc) {
        return UsageError("--output needs auto, null or wav:FILE");
      }
      // Only the two-argument form advances i. In the other, "--output=" is 9 characters long, so
      // "--output=null" gives "null".
      const std::string value = arg == "--output" ? argv[++i]
                                                  : arg.substr(std::strlen("--output="));
      const std::optional<OutputChoice> choice = ParseOutputChoice(value);
      if (!choice) return UsageError("--output takes auto, null or wav:FILE, not '" + value + "'");
      out->output = *choice;
    } else {
      // The flags are compared whole, so "--headless=1" ends up here too.
      return UsageError("unknown option '" + arg + "'");
    }
  }
  // An empty --plugins= means the default places, as no --plugins does.
  if (out->plugins.system_folder.empty()) out->plugins = default_plugins;
  // Cannot be mistaken for an exit status: main ends the program on any result of 0 or more and
  // goes on only below that.
  return -1;
}

void PrintHelp(const PluginPlaces& default_plugins) {
  // One format string for the whole text, so a literal percent sign in it must be doubled. The
  // arguments have to follow the order of the conversions: program name, plug-in record version in
  // hex, the folder lines, then the usage and failure statuses. PrintHelpTest looks for some
  // passages with their line breaks, so rewrapping those means changing the test as well.
  std::printf(
      "Usage: %s [--output OUT] [--plugins DIR] [--library FILE] [--headless]\n"
      "       [FILE|FOLDER|PLAYLIST]...\n"
      "\n"
      "A music player that hosts general-purpose plug-ins, such as the Quelvar\n"
      "web remote control (gen_quelvar.so). With a display (DISPLAY) it shows its\n"
      "window: the playlist, with the library pane beside it (a search box over\n"
      "the library, and its artists, albums and tracks to browse), the playing\n"
      "song, the transport buttons, volume, adding files and folders, and each\n"
      "plug-in's \"Configure\xE2\x80\xA6\" under Plug-ins. Without one it runs headless.\n"
      "\n"
      "The paths are added to the playlist in the order given:\n"
      "  FILE       one song (so is a URL; a missing path is skipped with a note)\n"
      "  FOLDER     every audio file below it, subfolders included, sorted by path\n"
      "  PLAYLIST   the entries of a .m3u, .m3u8 or .pls file, relative entries\n"
      "             taken from the playlist's folder; the same rule as a song or\n"
      "             playlist added by a plug-in\n"
      "\n"
      "Options:\n"
      "  --output OUT   where the sound goes (the start says which output is in use):\n"
      "                   auto      the system's audio through GStreamer (the\n"
      "                             default); with no audio device the player\n"
      "                             says so once and plays silent, as with null\n"
      "                   null      no sound: the tracks run on the clock alone\n"
      "                   wav:FILE  decode in real time into the WAV file FILE\n"
      "                             (16-bit stereo, 44.1 kHz): everything played,\n"
      "                             track after track; pauses and stops add nothing\n"
      "  --plugins DIR  load the plug-ins of DIR alone, where they are, instead of\n"
      "                 those of the plug-in folders below\n"
      "  --library FILE the player writes its music library to FILE instead of\n"
      "                 $XDG_DATA_HOME/quelvar-player/library.db (XDG_DATA_HOME\n"
      "                 defaulting to ~/.local/share)\n"
      "  --headless     no window, even when a display is there\n"
      "  -h, --help     show this help and exit\n"
      "  --             the arguments after it are paths, even if they start with '-'\n"
      "\n"
      "The library: every FOLDER given is also a library folder, remembered in the\n"
      "library's file. Its audio files are indexed with their tags (an SQLite file\n"
      "with a full-text index of titles, artists, albums and file names) by worker\n"
      "threads while the player runs; later starts read again only the files whose\n"
      "size or time changed, and changes under the folders are taken in as they\n"
      "happen. The file is made when a folder is first given (or --library names\n"
      "it); without either the player keeps no library. A file that cannot be used\n"
      "(damaged, locked by another program, a full or read-only disk) is said once\n"
      "on standard error and the player goes on without a library until it is\n"
      "rebuilt: the window's library pane says why, and its \"Rebuild library\"\n"
      "button moves the file aside (to FILE.broken) and scans the library folders\n"
      "again.\n"
      "\n"
      "Plug-ins: every gen_*.so file directly in a plug-in folder is loaded, in\n"
      "order of file name, through its winampGetGeneralPurposePlugin export. A file\n"
      "that is not a library, a library without the export, and a record whose\n"
      "version is not 0x%x are refused with a message on standard error and closed\n"
      "again. Each plug-in gets the player's main window and its library handle and\n"
      "is then started (init). Each plug-in keeps its settings beside the file it\n"
      "was loaded from (gen_quelvar.dat for Quelvar). The player writes no files of\n"
      "its own but the library's file (with the -wal and -shm files SQLite keeps\n"
      "beside it while it is open), the WAV file of --output wav:FILE and the links\n"
      "below (GStreamer keeps its registry cache, usually in ~/.cache/gstreamer-1.0).\n"
      "\n"
      "Plug-in folders: a player run from the folder it was built or copied into\n"
      "loads the Plugins folder beside it, where it is. An installed player loads\n"
      "the system's plug-ins, PREFIX/lib/quelvar-player/Plugins, and the user's,\n"
      "$XDG_DATA_HOME/quelvar-player/Plugins (by default\n"
      "~/.local/share/quelvar-player/Plugins); of two files of the same name, the\n"
      "user's is loaded. The system's folder is never written: a system plug-in\n"
      "is loaded through a link to it that the player makes in the user's folder,\n"
      "next to links to the folders beside it (Quelvar_HTML), so that its settings\n"
      "are kept in the user's folder.\n"
      "%s"
      "\n"
      "Stopping: closing the window, Ctrl-C (SIGINT), SIGTERM or SIGHUP stops every\n"
      "plug-in, in reverse order (quit, which saves its settings), and the player\n"
      "exits with status 0.\n"
      "\n"
      "Exit status: 0 after a clean stop, %d for a usage error, %d when the player\n"
      "could not start.\n",
      kProgram, GPPHDR_VER, PlacesLines(default_plugins).c_str(), kExitUsage, kExitFailure);
}

}  // namespace host::app
