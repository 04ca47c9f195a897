// What the dialog's Save does with the pages' values: apply them to the
// settings, then start, restart or stop the listener.
#pragma once

#include "platform/types.h"

class PluginState;
class ServerControl;

// Reads every value of the General, Response and Advanced pages from its
// control and applies it through its row of the settings table, with any
// path allowed: the local user chooses.
void ApplyDialogPages(PluginState& state, HWND general, HWND response, HWND advanced);

// The password box opens empty, since only the password's hash is kept: it
// is applied only when a person typed in it (an emptied box then gives the
// default password); an untouched box keeps the stored password.
void ApplyPassword(HWND general, PluginState& state);

// Plug-in on: the listener is opened again on the port, whether or not it
// changed (a failure shows its own box). Off: the song queue and the block
// list are emptied when their clear flags say so, and the listener closed.
void RestartServer(PluginState& state, ServerControl& server);
