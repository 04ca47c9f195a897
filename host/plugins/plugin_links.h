// The plug-ins an installed player loads: the user's own, and the system's
// through links in the user's plug-in folder.
//
// A plug-in keeps its settings (and whatever else it writes) beside the file
// it was loaded from: it finds its folder from that path (dladdr reports the
// path dlopen was given, not the target of a link). The system's folder
// belongs to the package and is never written, whoever runs the player (root
// too: files left there would outlive the package). So a system plug-in is
// loaded through a link in the user's folder, beside links to the folders next
// to the system's library (its stylesheets, say), and its settings land in the
// user's folder, one set per user.
//
// Thread: the player's; the user's folder is made and written on it (a few
// small file system calls at start-up).
#pragma once

#include <string>
#include <vector>

#include "host/plugins/plugin_loader.h"
#include "host/plugins/plugin_places.h"

// The paths to load, in order of file name (FindPlugins of both folders):
//  - With no user folder, the system folder's plug-ins, where they are.
//  - Otherwise, every plug-in file of the user folder, which wins over a
//    system plug-in of the same file name; and for each other system plug-in a
//    link to it in the user folder, made (with the user folder) when missing.
//    Whenever a system plug-in is loaded through such a link, each folder next
//    to the system's libraries that the user folder lacks gets a link too. A
//    link whose target is gone (a player installed elsewhere before) is
//    replaced where one is to be made; nothing else of the user's is.
// A link that cannot be made is told to errors, and that system plug-in is
// loaded where it is (its settings may then not be saved). An unreadable
// system folder is told to errors; a missing user folder is not an error.
std::vector<std::string> PluginPathsToLoad(const PluginPlaces& places,
                                           const PluginLoader::ErrorSink& errors);
