// The one C interface between the player and a general-purpose plug-in.
//
// The plug-in library exports winampGetGeneralPurposePlugin, which returns the
// address of its static record (never null, the same record every time). The
// player checks version, fills hwndParent and hDllInstance, then calls init
// once, config on the user's request and quit once before unloading. All three
// run on the player's user-interface thread.
#pragma once

#include "platform/types.h"

#define GPPHDR_VER 0x10

extern "C" {

struct winampGeneralPurposePlugin {
  int version;              // GPPHDR_VER
  const char* description;  // static text owned by the plug-in
  int (*init)();            // 0: started; 1: not started
  void (*config)();         // shows the configuration; returns when it closes
  void (*quit)();           // saves and shuts the plug-in down
  HWND hwndParent;          // filled by the player: its main window
  void* hDllInstance;       // filled by the player: the handle dlopen gave
};

using GetGeneralPurposePluginFn = winampGeneralPurposePlugin* (*)();

}  // extern "C"

constexpr const char* kGeneralPurposePluginExport = "winampGetGeneralPurposePlugin";
