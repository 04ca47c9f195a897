// The configuration dialog's window handles while it is open, and the tab it
// remembers between openings.
#pragma once

#include "platform/types.h"
#include "plugin/settings/ini_store.h"

class DialogState : public virtual IniStore {
 public:
  static constexpr int kPageCount = 6;  // General, Commands, Response, Users, Advanced, About

  HWND hwndTab = nullptr;
  HWND hwndCurrentPage = nullptr;
  HWND hwndPages[kPageCount] = {};
  int nTabPos = 0;

  void Load();        // TAB_POS, stored as read
  void Save() const;

 protected:
  DialogState() = default;
  ~DialogState() = default;
};
