// The settings the General, Response and Advanced pages show: which control
// holds which row of the settings table. The pages are filled from the rows'
// values and Save applies each control's value through its row's own edit
// rule, so the dialog keeps no rules of its own for a setting.
#pragma once

#include <span>

#include "platform/types.h"

struct Settings;
struct SettingsField;

struct PageField {
  const char* file_key;  // the row in the settings table
  int page;              // dialog_ids::Page
  int control;
  // A combo box's entries, by value (a switch: off, on).
  const char* entries[2];
};

// In the order Save applies them. The password is not among them: its box
// works differently (see config_save.h).
std::span<const PageField> PageFields();

// The settings table's row of a page field. REQUIRES: the key is in the table.
const SettingsField& RowOf(const PageField& field);

// Fills the field's control on page from the setting: a box gets the row's
// capacity as its limit and the text; a check box its tick; a combo box its
// two entries and the value's entry selected, the row's default entry for a
// value that is neither (a hand-edited file).
void ShowPageField(HWND page, const PageField& field, const Settings& settings);

// Applies the control's value to the setting through the row's edit rule,
// with any path allowed (the local user chooses); a path a web client set,
// in a box nobody changed, stays held to the web's rule.
void ApplyPageField(HWND page, const PageField& field, Settings& settings);
