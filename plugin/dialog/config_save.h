// What the dialog's Save does with the pages' values: apply them to the
// settings, then start, restart or stop the listener.
#pragma once

#include "platform/types.h"

class PluginState;
class ServerControl;

// Reads every value of the General, Response and Advanced pages from its
// control and applies it through its row of the settings table
// (page_fields.h), with any path allowed: the local user chooses.
void ApplyDialogPages(PluginState& state, HWND general, HWND response, HWND advanced);

// Plug-in on: the listener is opened again on the port, whether or not it
// changed (a failure shows its own box). Off: the song queue and the block
// list are emptied when their clear flags say so, and the listener closed.
void RestartServer(PluginState& state, ServerControl& server);
