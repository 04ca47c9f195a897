#include "plugin/settings/dialog_state.h"

// Kept as read: the dialog decides what a tab index outside its pages means.
void DialogState::Load() { nTabPos = ReadInt("TAB_POS"); }

void DialogState::Save() const { WriteInt("TAB_POS", nTabPos); }
