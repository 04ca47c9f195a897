// The plug-in's three entries, init, config and quit, on the one PluginState.
// The exported record (plugin_entry.cc) only forwards to these, so the order
// of start-up and shut-down is written down once, here.
//
// Thread: the player's user-interface thread, which also runs the hook and
// serves the requests; nothing is locked.
#pragma once

#include <string_view>

#include "platform/types.h"

class PluginState;

// Starts the plug-in: stores the player's main window and the module handle,
// points the settings file at module_folder (the library's folder, ending
// with '/'), loads every setting and list, creates the ServerControl (which
// becomes the global) and starts it: the listener is opened when the plug-in
// is enabled, then the hook is installed on the player's main window.
// Returns 0 when started. Returns 1 when the listener could not be opened:
// its message box has been shown and the player's window procedure is left
// as it was. Either way quit is to be called before unloading.
// REQUIRES: init has not been called since the last quit.
int PluginInit(PluginState& state, HWND player_window, void* module_handle,
               std::string_view module_folder);

// Runs the configuration dialog modally and returns when it ends; while it is
// open the player's loop goes on serving (web requests included). A call
// while it is open brings it to the front and returns at once. Does nothing
// before init.
void PluginConfig(PluginState& state);

// Shuts the plug-in down: ends an open configuration dialog as Cancel, saves every setting and
// list, puts the player's window procedure back if the hook was installed (and only then), closes
// the listener, deletes the ServerControl and clears the global. Does nothing when init has not
// been called, so a stray quit writes no settings file into an unknown folder.
void PluginQuit(PluginState& state);
