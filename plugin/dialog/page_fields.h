// The settings the General, Response and Advanced pages show: each is a row
// of the settings table whose .dialog names its page, control and label
// (settings_fields.h). The pages are filled from the rows' values and Save
// applies each control's value through its row's own edit rule, so the
// dialog keeps no rules of its own for a setting.
//
// Thread: the player's, while the dialog is open.
#pragma once

#include "platform/types.h"

struct Settings;
struct SettingsField;

// Fills row's control on page from the setting: an edit box gets the row's
// capacity as its limit and the text (the password's box stays empty, since
// only a hash is kept); a check box its tick; a combo box its two entries
// and the value's entry selected, the row's default entry for a value that
// is neither (a hand-edited file). REQUIRES: row.dialog names page's index.
void ShowPageField(HWND page, const SettingsField& row, const Settings& settings);

// Applies the control's value to the setting through the row's edit rule,
// with any path allowed (the local user chooses); a path a web client set,
// in a box nobody changed, stays held to the web's rule. The password is
// applied only when a person typed in its box (an emptied box then gives
// the default password); an untouched box keeps the stored one.
void ApplyPageField(HWND page, const SettingsField& row, Settings& settings);
