/*
 * Merges the plug-ins of a system folder and a user folder into one list of paths, keyed and
 * sorted by file name. The user's files enter the map first; then each system file whose name is
 * still free is linked into the user folder and entered by its link, or by its own path when that
 * fails. Links to the system's subfolders are made last, and only when at least one system plug-in
 * goes through the user folder.
 */
#include "host/plugins/plugin_links.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// True when at is a symbolic link whose target is gone.
bool IsDanglingLink(const fs::path& at) {
  std::error_code error;
  // symlink_status looks at the link itself while exists follows it to the target, so the two
  // together tell a broken link from an absent file.
  return fs::is_symlink(fs::symlink_status(at, error)) && !fs::exists(at, error);
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// Makes at a link to target, replacing a dangling link; an existing link to
// target already is fine. Anything else at at is the user's and stays: false.
bool EnsureLink(const fs::path& target, const fs::path& at, std::string* why) {
  std::error_code error;
  // equivalent follows links, so a link made at an earlier start compares equal to its target and
  // is kept.
  if (SameFile(at, target)) return true;
  if (IsDanglingLink(at)) fs::remove(at, error);
  if (fs::exists(fs::symlink_status(at, error))) {
    *why = at.string() + " is there already";
    return false;
  }
  fs::create_symlink(target, at, error);
  if (error) {
    *why = "cannot make the link " + at.string() + ": " + error.message();
    return false;
  }
  return true;
}

// Links each folder of system_folder that user_folder lacks.
void LinkFolders(const fs::path& system_folder, const fs::path& user_folder,
                 const PluginLoader::ErrorSink& errors) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(system_folder, error)) {
    std::error_code kind_error;
    if (!entry.is_directory(kind_error)) continue;
    const fs::path at = user_folder / entry.path().filename();
    // A folder the user already has is passed over silently here; EnsureLink would report it as
    // being in the way.
    if (fs::exists(fs::symlink_status(at, kind_error)) && !IsDanglingLink(at)) continue;
    std::string why;
    if (!EnsureLink(entry.path(), at, &why) && errors) errors(why);
  }
}

}  // namespace

std::vector<std::string> PluginPathsToLoad(const PluginPlaces& places,
                                           const PluginLoader::ErrorSink& errors) {
  std::string error;
  const std::vector<std::string> system = PluginLoader::FindPlugins(places.system_folder, &error);
  if (!error.empty() && errors) {
    errors("cannot read plug-in folder " + places.system_folder + ": " + error);
  }
  if (places.user_folder.empty()) return system;

  // By file name, so that the user's file of a name replaces the system's.
  std::map<std::string, std::string> by_name;
  const std::vector<std::string> user = PluginLoader::FindPlugins(places.user_folder, nullptr);
  for (const std::string& path : user) by_name[FileName(path)] = path;

  const fs::path user_folder = places.user_folder;
  bool linked = false;
  bool folder_made = false;
  for (const std::string& path : system) {
    const std::string name = FileName(path);
    const auto found = by_name.find(name);
    if (found != by_name.end()) {
      // A link from an earlier start turns up among the user's files. It still counts, so that
      // folders missing beside it are linked on this start too.
      linked = linked || SameFile(found->second, path);
      continue;
    }
    std::string why;
    std::error_code make_error;
    // After a failure folder_made stays false, so the next plug-in tries again, and make_error,
    // new in each round, holds the reason for that plug-in's own message.
    if (!folder_made) {
      fs::create_directories(user_folder, make_error);
      folder_made = !make_error;
    }
    const fs::path target = fs::path(path).lexically_normal();
    if (!make_error && EnsureLink(target, user_folder / name, &why)) {
      by_name[name] = (user_folder / name).string();
      linked = true;
      continue;
    }
    if (make_error) why = "cannot make " + user_folder.string() + ": " + make_error.message();
    if (errors) errors(why + "; loading " + path + " where it is");
    by_name[name] = path;
  }
  if (linked) LinkFolders(places.system_folder, user_folder, errors);

  std::vector<std::string> paths;
  paths.reserve(by_name.size());
  for (const auto& [name, path] : by_name) paths.push_back(path);
  return paths;
}
