// The configuration dialog's one setting: the tab it remembers between
// openings. The dialog's windows belong to the dialog.
#pragma once

// A plain record: the settings table (settings_fields.h) loads and saves it.
struct DialogState {
  static constexpr int kPageCount = 6;  // General, Commands, Response, Users, Advanced, About

  int nTabPos = 0;  // kept as read: the dialog decides what an index outside its pages means
};
