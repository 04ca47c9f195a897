// The configuration dialog: a banner, six tabbed pages, Save and Cancel.
//
// Save applies the General, Response and Advanced pages to the settings,
// opens the listener again (plug-in on) or closes it (off), and saves the
// settings file; Cancel applies none of them. The Commands and Users pages
// and the choice of tab act at once, whichever button ends the dialog.
//
// Thread: the player's user-interface thread. The dialog runs nested in the
// thread's message loop, so web requests go on being answered while it is
// open.
#pragma once

#include "platform/dialog_messages.h"
#include "platform/types.h"

class PluginState;
class ServerControl;

// What one opening of the dialog works on; reachable from the frame and from
// every page through the window's user data.
struct ConfigDialog {
  PluginState& state;
  ServerControl& server;
};

// The windows of the open dialog. One dialog at a time: they are all null
// while none is open.
struct ConfigDialogWindows {
  HWND frame = nullptr;
  HWND tab = nullptr;
  HWND current = nullptr;  // the page shown
  HWND pages[6] = {};      // in tab order
};
const ConfigDialogWindows& OpenConfigDialog();

// Runs the dialog modally, owned by the player's main window, from the
// templates of state.hInstance, and returns when it ends. When it is open
// already (a second request while it runs), brings it to the front and
// returns at once.
void RunConfigDialog(PluginState& state, ServerControl& server);

// Ends the open dialog as Cancel would, if one is open; its run returns once
// the message being handled now returns. For a shut-down while it is open.
void CancelConfigDialog();

// The procedures, for the dialog's own units.
INT_PTR FrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR PageProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR HelpBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
