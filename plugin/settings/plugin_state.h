// All of the plug-in's state: six settings groups sharing one IniStore, and
// the player's main window. One instance lives for as long as the library is
// loaded; everything else reaches it by reference.
#pragma once

#include "platform/types.h"
#include "plugin/commands/command_table.h"
#include "plugin/lists/play_lists.h"
#include "plugin/render/response_settings.h"
#include "plugin/server/http_server.h"
#include "plugin/settings/access_settings.h"
#include "plugin/settings/dialog_state.h"

class PluginState : public AccessSettings,
                    public HttpServer,
                    public DialogState,
                    public PlayLists,
                    public CommandTable,
                    public ResponseSettings {
 public:
  static constexpr const char* kSettingsFileName = "gen_quelvar.dat";

  // Settings at their values before loading; the file name set.
  PluginState();
  ~PluginState();
  PluginState(const PluginState&) = delete;
  PluginState& operator=(const PluginState&) = delete;

  HWND hwndWinamp = nullptr;  // every player operation is sent here
  void* hInstance = nullptr;

  // Every group in the fixed order: access, server, dialog, lists, commands,
  // response. REQUIRES: the directory is set.
  void LoadAll();
  // The same order, key by key, staged beside the file and renamed over it at
  // the end, so the file holds either the previous save or this one whole.
  void SaveAll() const;
};
