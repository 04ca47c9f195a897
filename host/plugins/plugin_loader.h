// Loading general-purpose plug-ins: every gen_*.so of a folder, opened with
// dlopen and reached only through its exported record (sdk/plugin_abi.h).
//
// A library is kept only when it exports winampGetGeneralPurposePlugin, the
// export returns a record, the record's version is one this player knows
// (GPPHDR_VER) and it has init and quit entries. Anything else is refused
// with a message and closed again at once, so a stray or outdated file in the
// folder never runs code past its own static initialisers.
//
// Thread: the user-interface thread that owns the main window; init and quit
// of the plug-ins run on it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "sdk/plugin_abi.h"

class PluginLoader {
 public:
  // One kept plug-in.
  struct Plugin {
    std::string path;                              // as given to Load
    void* handle = nullptr;                        // from dlopen; owned by the loader
    winampGeneralPurposePlugin* record = nullptr;  // inside the library; never null
    bool initialised = false;                      // init has been called
    int init_result = 0;                           // what init returned (0: started)
  };

  // Receives one line per refused library or failed folder, without a
  // trailing line feed (the player writes them to standard error).
  using ErrorSink = std::function<void(const std::string& message)>;

  // The name pattern the player loads: "gen_" + at least one character + ".so".
  static bool IsPluginFileName(const std::string& name);

  // The full paths of the plug-in files directly in folder (regular files or
  // links to them, IsPluginFileName), sorted by file name in byte order.
  // Empty, with *error set, when the folder cannot be read.
  static std::vector<std::string> FindPlugins(const std::string& folder, std::string* error);

  explicit PluginLoader(ErrorSink errors);
  // Unloads whatever is still loaded (UnloadAll).
  ~PluginLoader();
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;

  // Opens the library at path and checks it as above. True when it is kept
  // (appended to plugins()); otherwise the sink has been told why and the
  // library is closed again. A library that is already loaded (the same file
  // under another name) is refused, so no plug-in is started twice.
  bool Load(const std::string& path);

  // Loads every FindPlugins(folder) in order; returns how many were kept. A
  // folder that cannot be read is reported to the sink.
  std::size_t LoadFolder(const std::string& folder);

  // For each plug-in not yet initialised, in load order: fills hwndParent with
  // main_window and hDllInstance with its dlopen handle, then calls init.
  void InitAll(HWND main_window);

  // Calls quit of every plug-in whose init was called, whatever init
  // returned, in reverse load order, once each.
  void QuitAll();

  // Closes every library in reverse load order and forgets them. Call QuitAll
  // first for plug-ins that were initialised.
  void UnloadAll();

  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  void Refuse(const std::string& path, const std::string& why, void* handle);

  ErrorSink errors_;
  std::vector<Plugin> plugins_;
};
