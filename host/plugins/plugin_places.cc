/*
 * Works out the plug-in folders by joining and trimming path text. The disk is consulted only to
 * see whether a Plugins folder lies beside the program. If one does, the user folder handed in is
 * dropped from the result.
 */
#include "host/plugins/plugin_places.h"

#include <filesystem>

#include "platform/file.h"

#ifndef QUELVAR_INSTALLED_PLUGINS_FROM_PROGRAM
#error "QUELVAR_INSTALLED_PLUGINS_FROM_PROGRAM must name the installed Plugins folder from bin/"
#endif

namespace {

// Begins with a slash, so the text before it must not end with one.
constexpr const char* kUserDataFolder = "/quelvar-player/Plugins";

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// "/" gives "", so that a folder name joined with '/' has no doubled one.
std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

const char* InstalledPluginsFromProgram() { return QUELVAR_INSTALLED_PLUGINS_FROM_PROGRAM; }

std::string UserPluginFolder(const std::string& xdg_data_home, const std::string& home) {
  std::string data;
  if (IsAbsolute(xdg_data_home)) {
    data = WithoutTrailingSlashes(xdg_data_home);
  } else if (IsAbsolute(home)) {
    data = WithoutTrailingSlashes(home) + "/.local/share";
  } else {
    return std::string();
  }
  return data + kUserDataFolder;
}

PluginPlaces DefaultPluginPlaces(const std::string& program_folder,
                                 const std::string& user_folder) {
  if (program_folder.empty()) return {std::string("./") + kPluginFolderName, ""};
  // Joined without a separator: "/usr/bin" lacking its final slash would give "/usr/binPlugins".
  const std::string beside = program_folder + kPluginFolderName;
  if (platform::StatPath(beside.c_str()) == platform::PathKind::kFolder) return {beside, ""};
  // Resolved as text, so links are not followed and the folder need not exist.
  std::string system =
      std::filesystem::path(program_folder + InstalledPluginsFromProgram()).lexically_normal();
  while (system.size() > 1 && system.back() == '/') system.pop_back();
  return {system, user_folder};
}
