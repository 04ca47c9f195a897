// quelvar-player: the player. It builds the playlist from its arguments,
// opens its window when a display is there (host/desktop/), loads the
// general-purpose plug-ins of its plug-in folder, starts them and runs the
// message loop until it is told to stop by a signal or the window is closed;
// then it stops the plug-ins in reverse order, so they save their settings,
// and exits.
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <string>
#include <vector>

#include "host/desktop/front_end.h"
#include "host/output/output_choice.h"
#include "host/player/player.h"
#include "host/plugins/plugin_loader.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/message_loop.h"
#include "platform/module.h"

namespace {

constexpr const char* kProgram = "quelvar-player";
constexpr const char* kPluginFolderName = "Plugins";
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

// Any of these ends the player cleanly. A signal handler could do no more
// than note it; instead the signals are blocked and read from a signalfd that
// the message loop watches, so the shut-down runs as ordinary loop work.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void NotAnAddressOfTheLibrary() {}

std::string DefaultPluginFolder() {
  const std::string folder =
      platform::ModuleFolder(reinterpret_cast<const void*>(&NotAnAddressOfTheLibrary));
  return folder.empty() ? std::string("./") + kPluginFolderName : folder + kPluginFolderName;
}

void PrintHelp(const std::string& default_plugins) {
  std::printf(
      "Usage: %s [--output OUT] [--plugins DIR] [--headless] [FILE|FOLDER|PLAYLIST]...\n"
      "\n"
      "A music player that hosts general-purpose plug-ins, such as the Quelvar\n"
      "web remote control (gen_quelvar.so). With a display (DISPLAY) it shows its\n"
      "window: the playlist, the playing song, the transport buttons, volume,\n"
      "adding files and folders, and each plug-in's \"Configure\xE2\x80\xA6\" under\n"
      "Plug-ins. Without one it runs headless.\n"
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
      "  --plugins DIR  load the plug-ins from DIR instead of the Plugins folder\n"
      "                 beside this program (%s)\n"
      "  --headless     no window, even when a display is there\n"
      "  -h, --help     show this help and exit\n"
      "  --             the arguments after it are paths, even if they start with '-'\n"
      "\n"
      "Plug-ins: every gen_*.so file directly in the plug-in folder is loaded, in\n"
      "order of file name, through its winampGetGeneralPurposePlugin export. A file\n"
      "that is not a library, a library without the export, and a record whose\n"
      "version is not 0x%x are refused with a message on standard error and closed\n"
      "again. Each plug-in gets the player's main window and its library handle and\n"
      "is then started (init). The player writes no files of its own but the WAV\n"
      "file of --output wav:FILE (GStreamer keeps its registry cache, usually in\n"
      "~/.cache/gstreamer-1.0); each plug-in keeps its settings beside its library\n"
      "(gen_quelvar.dat for Quelvar).\n"
      "\n"
      "Stopping: closing the window, Ctrl-C (SIGINT), SIGTERM or SIGHUP stops every\n"
      "plug-in, in reverse order (quit, which saves its settings), and the player\n"
      "exits with status 0.\n"
      "\n"
      "Exit status: 0 after a clean stop, %d for a usage error, %d when the player\n"
      "could not start.\n",
      kProgram, default_plugins.c_str(), GPPHDR_VER, kExitUsage, kExitFailure);
}

void Note(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

int UsageError(const std::string& message) {
  Note(message);
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
  return kExitUsage;
}

struct Arguments {
  std::string plugin_folder;
  host::OutputChoice output;
  std::vector<std::string> paths;
  bool help = false;
  bool headless = false;
};

// Returns -1 when the arguments are good, else the exit status.
int ParseArguments(int argc, char** argv, Arguments* out) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      out->paths.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      out->help = true;
    } else if (arg == "--headless") {
      out->headless = true;
    } else if (arg == "--plugins") {
      if (i + 1 >= argc) return UsageError("--plugins needs a folder");
      out->plugin_folder = argv[++i];
    } else if (arg.rfind("--plugins=", 0) == 0) {
      out->plugin_folder = arg.substr(std::strlen("--plugins="));
    } else if (arg == "--output" || arg.rfind("--output=", 0) == 0) {
      if (arg == "--output" && i + 1 >= argc) return UsageError("--output needs auto, null or wav:FILE");
      const std::string value = arg == "--output" ? argv[++i] : arg.substr(std::strlen("--output="));
      const std::optional<host::OutputChoice> choice = host::ParseOutputChoice(value);
      if (!choice) return UsageError("--output takes auto, null or wav:FILE, not '" + value + "'");
      out->output = *choice;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (out->plugin_folder.empty() && !out->help) out->plugin_folder = DefaultPluginFolder();
  return -1;
}

bool IsUrl(const std::string& path) { return path.find("://") != std::string::npos; }

// path made absolute against the current folder and cleaned of "." and ".."
// parts, without resolving links, so the names stay the ones the user gave.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  std::string text = absolute.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Blocks the stop signals in this thread (before any other thread exists, so
// every thread inherits the mask) and returns a signalfd for them, or -1.
int OpenStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kStopSignals) sigaddset(&set, signal_number);
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
  return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  Arguments args;
  const int parsed = ParseArguments(argc, argv, &args);
  if (parsed >= 0) return parsed;
  if (args.help) {
    PrintHelp(DefaultPluginFolder());
    return 0;
  }

  const int signal_fd = OpenStopSignals();
  if (signal_fd < 0) {
    Note(std::string("cannot watch the stop signals: ") + std::strerror(errno));
    return kExitFailure;
  }
  // A client that goes away mid-answer must not end the player.
  signal(SIGPIPE, SIG_IGN);

  platform::MessageLoop loop;
  host::PlayerOptions options;
  host::MadeOutput output;
  if (!host::MakeOutput(args.output, loop, &Note, &output)) return kExitFailure;
  std::printf("%s: output: %s\n", kProgram, output.description.c_str());
  options.output = std::move(output.output);
  // Whatever stops the player (a signal, the window's close, a plug-in's
  // WM_CLOSE) ends the outermost run, also from inside a nested one: an open
  // dialog is cancelled as by Escape, so no plug-in quits under it, and the
  // window's menus and boxes close.
  bool stopping = false;
  std::unique_ptr<host::desktop::FrontEnd> desktop;
  auto stop = [&] {
    stopping = true;
    platform::CancelModalDialogs();
    loop.Quit();
    if (desktop) desktop->Stop();
  };
  options.on_close = stop;
  options.read_tags_ahead = true;
  options.add_in_background = true;
  host::Player player(loop, std::move(options));

  std::size_t entries = 0;
  for (const std::string& path : args.paths) {
    if (!IsUrl(path) && !platform::FileOrFolderExists(path.c_str())) {
      Note(path + ": no such file or folder, not added");
      continue;
    }
    // Entries are kept absolute, so they name the same files whatever a
    // plug-in or a web client does with them later.
    entries += player.AddPath(IsUrl(path) ? path : AbsolutePath(path));
  }
  if (!args.paths.empty()) Note(std::to_string(entries) + " entries in the playlist");

  // Before the plug-ins start: their message boxes then show on the desktop,
  // and their hooks sit above the window's watch of the player.
  if (!args.headless) {
    std::string why;
    desktop = host::desktop::FrontEnd::Open(loop, player.main_window(), &why);
    if (!why.empty()) Note(why + ": running headless");
  }

  PluginLoader plugins(&Note);
  plugins.LoadFolder(args.plugin_folder);
  if (plugins.plugins().empty()) Note("no plug-ins loaded from " + args.plugin_folder);
  plugins.InitAll(player.main_window());
  for (const PluginLoader::Plugin& plugin : plugins.plugins()) {
    const std::string description =
        plugin.record->description != nullptr ? plugin.record->description : "";
    if (plugin.init_result == 0) {
      std::printf("%s: started %s (%s)\n", kProgram, plugin.path.c_str(), description.c_str());
    } else {
      Note("plug-in " + plugin.path + " (" + description + ") did not start");
    }
  }

  if (desktop) {
    std::vector<host::desktop::PluginMenuEntry> menu;
    for (const PluginLoader::Plugin& plugin : plugins.plugins()) {
      menu.push_back({plugin.record->description != nullptr ? plugin.record->description : plugin.path,
                      plugin.record->config});
    }
    desktop->Show(std::move(menu));
  }

  int stop_signal = 0;
  loop.WatchFd(signal_fd, EPOLLIN, [&](std::uint32_t) {
    signalfd_siginfo info;
    while (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      stop_signal = static_cast<int>(info.ssi_signo);
    }
    if (stop_signal != 0) stop();
  });
  loop.RunUntil([&] { return stopping; });
  loop.UnwatchFd(signal_fd);
  close(signal_fd);

  if (stop_signal != 0) Note(std::string("stopping on ") + strsignal(stop_signal));
  plugins.QuitAll();
  desktop.reset();
  plugins.UnloadAll();
  if (player.tag_reads_under_way()) {
    // A file can hold a tag worker for minutes (a huge file of no audio): the
    // player does not wait for it, and ends here, its work saved, before
    // anything the worker still uses is torn down.
    std::fflush(nullptr);
    _exit(0);
  }
  return 0;
}
