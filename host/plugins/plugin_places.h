// Where the player looks for its plug-ins.
//
// A player run from the folder it was built or copied into (a build folder,
// make run's run folder) has a Plugins folder beside it and loads that one,
// where it is, as it always has. An installed player (PREFIX/bin) has none
// beside it: it loads the system's plug-ins, PREFIX/lib/quelvar-player/Plugins,
// and the user's, $XDG_DATA_HOME/quelvar-player/Plugins. --plugins DIR names
// one folder, loaded where it is.
//
// Pure functions of their arguments but for DefaultPluginPlaces, which looks
// whether the Plugins folder beside the program is there. Any thread.
#pragma once

#include <string>

struct PluginPlaces {
  // Every plug-in file directly in it is loaded.
  std::string system_folder;
  // Empty: the system folder's plug-ins are loaded where they are. Otherwise
  // the user's own plug-ins are loaded from here, and the system's through
  // links made here (plugin_links.h).
  std::string user_folder;
};

// The folder beside a player that is run from where it was built or copied.
inline constexpr const char* kPluginFolderName = "Plugins";

// The system's plug-in folder of an installed player, relative to the
// program's folder ("../lib/quelvar-player/Plugins"); the build says where it
// installs the two.
const char* InstalledPluginsFromProgram();

// The user's plug-in folder, "DATA/quelvar-player/Plugins" with DATA
// xdg_data_home, or home + "/.local/share" when xdg_data_home is empty or not
// an absolute path (as the XDG base directory rules say). Empty when home is
// not an absolute path either.
std::string UserPluginFolder(const std::string& xdg_data_home, const std::string& home);

// The places when no --plugins folder is given. program_folder is the
// program's own folder, ending with '/' (empty when unknown: "./Plugins" is
// taken). When program_folder + "Plugins" is a folder: that one alone.
// Otherwise the installed layout: the system folder found from program_folder
// (its "." and ".." parts resolved as text) and user_folder; when user_folder
// is empty, the system folder alone.
PluginPlaces DefaultPluginPlaces(const std::string& program_folder, const std::string& user_folder);
