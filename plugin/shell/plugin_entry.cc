// The library's one export and the plug-in record behind it. Everything else
// in gen_quelvar.so is hidden; the player reaches the plug-in only through
// this record.
#include "platform/module.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/lifecycle.h"
#include "sdk/plugin_abi.h"

namespace {

// The one PluginState: built when the library is loaded, before the player
// can call anything, and torn down when the library is unloaded.
PluginState g_state;

int Init();
void Config();
void Quit();

winampGeneralPurposePlugin g_record = {
    GPPHDR_VER, "Winamp Quelvar v0.70", Init, Config, Quit, nullptr, nullptr,
};

// No exception may cross into the player: an entry that fails this way
// reports "not started" or just returns.
int Init() {
  try {
    // The settings file lives beside the library itself, wherever the player
    // found it.
    return PluginInit(g_state, g_record.hwndParent, g_record.hDllInstance,
                      platform::ModuleFolder(&g_record));
  } catch (...) {
    return 1;
  }
}

void Config() {
  try {
    PluginConfig(g_state);
  } catch (...) {
  }
}

void Quit() {
  try {
    PluginQuit(g_state);
  } catch (...) {
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) winampGeneralPurposePlugin*
winampGetGeneralPurposePlugin() {
  return &g_record;
}
