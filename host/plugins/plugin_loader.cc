/*
 * Finds plug-in libraries by file name, opens them and keeps those whose exported record passes
 * the checks, in load order. Load gets no further than the checks; InitAll then fills in each
 * record and calls init, QuitAll calls quit in reverse order, and UnloadAll closes the libraries.
 * Neither UnloadAll nor the destructor calls quit, so QuitAll has to come before them, while the
 * plug-ins' code is still loaded.
 */
#include "host/plugins/plugin_loader.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/file.h"

namespace {

constexpr const char* kPrefix = "gen_";
constexpr const char* kSuffix = ".so";

std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

}  // namespace

bool PluginLoader::IsPluginFileName(const std::string& name) {
  const std::size_t prefix = std::strlen(kPrefix);
  const std::size_t suffix = std::strlen(kSuffix);
  // The size test comes first and is strict: it keeps the suffix offset from going below zero and
  // refuses the bare gen_.so, whose 7 characters leave no name between prefix and suffix.
  return name.size() > prefix + suffix && name.compare(0, prefix, kPrefix) == 0 &&
         name.compare(name.size() - suffix, suffix, kSuffix) == 0;
}

std::vector<std::string> PluginLoader::FindPlugins(const std::string& folder, std::string* error) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    if (error != nullptr) *error = std::strerror(errno);
    return names;
  }
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + '/';
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsPluginFileName(name)) continue;
    if (platform::StatPath((base + name).c_str()) != platform::PathKind::kFile) continue;
    names.push_back(name);
  }
  closedir(dir);
  // Byte order, so the start-up order does not depend on the locale or on
  // the order the file system happens to list the folder in.
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const std::string& name : names) paths.push_back(base + name);
  return paths;
}

PluginLoader::PluginLoader(ErrorSink errors) : errors_(std::move(errors)) {}

PluginLoader::~PluginLoader() { UnloadAll(); }

void PluginLoader::Refuse(const std::string& path, const std::string& why, void* handle) {
  if (handle != nullptr) dlclose(handle);
  if (errors_) errors_("refused plug-in " + path + ": " + why);
}

bool PluginLoader::Load(const std::string& path) {
  dlerror();
  // RTLD_LOCAL: each plug-in keeps its own symbols, so two plug-ins built from
  // the same code cannot bind to each other's copies.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    Refuse(path, std::string("not a loadable library (") + (why != nullptr ? why : "?") + ")",
           nullptr);
    return false;
  }
  for (const Plugin& plugin : plugins_) {
    // dlopen gives the same handle for a library already open, also when it is reached by another
    // path such as a link. The dlclose in Refuse then gives back only the extra reference, and the
    // first plug-in stays loaded.
    if (plugin.handle == handle) {
      Refuse(path, "the same library is already loaded as " + plugin.path, handle);
      return false;
    }
  }
  dlerror();
  void* symbol = dlsym(handle, kGeneralPurposePluginExport);
  if (symbol == nullptr) {
    Refuse(path, std::string("it does not export ") + kGeneralPurposePluginExport, handle);
    return false;
  }
  auto get_record = reinterpret_cast<GetGeneralPurposePluginFn>(symbol);
  winampGeneralPurposePlugin* record = get_record();
  if (record == nullptr) {
    Refuse(path, std::string(kGeneralPurposePluginExport) + " returned no record", handle);
    return false;
  }
  if (record->version != GPPHDR_VER) {
    Refuse(path,
           "plug-in record version " + Hex(record->version) + ", this player knows only " +
               Hex(GPPHDR_VER),
           handle);
    return false;
  }
  // InitAll and QuitAll call these entries without a test of their own, so a record lacking either
  // must stop here.
  if (record->init == nullptr || record->quit == nullptr) {
    Refuse(path, "its record has no init or no quit entry", handle);
    return false;
  }
  Plugin plugin;
  plugin.path = path;
  plugin.handle = handle;
  plugin.record = record;
  plugins_.push_back(std::move(plugin));
  return true;
}

std::size_t PluginLoader::LoadFolder(const std::string& folder) {
  std::string error;
  const std::vector<std::string> paths = FindPlugins(folder, &error);
  if (!error.empty()) {
    if (errors_) errors_("cannot read plug-in folder " + folder + ": " + error);
    return 0;
  }
  std::size_t kept = 0;
  for (const std::string& path : paths) {
    // Load has already reported a refused plug-in, and the rest of the folder is still tried.
    if (Load(path)) ++kept;
  }
  return kept;
}

void PluginLoader::InitAll(HWND main_window) {
  for (Plugin& plugin : plugins_) {
    if (plugin.initialised) continue;
    plugin.record->hwndParent = main_window;
    plugin.record->hDllInstance = plugin.handle;
    // Set before the call, so that an InitAll reached from inside init skips this plug-in. The
    // result is only stored: QuitAll goes by the flag and calls quit whatever init returned.
    plugin.initialised = true;
    plugin.init_result = plugin.record->init();
  }
}

void PluginLoader::QuitAll() {
  for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it) {
    if (!it->initialised) continue;
    // Cleared first, so that a second QuitAll, even one made from inside quit, does not call quit
    // again.
    it->initialised = false;
    it->record->quit();
  }
}

void PluginLoader::UnloadAll() {
  while (!plugins_.empty()) {
    // The last loaded goes first, and each Plugin is dropped once its handle is closed, so a
    // second call finds nothing to close.
    dlclose(plugins_.back().handle);
    plugins_.pop_back();
  }
}
