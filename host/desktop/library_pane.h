// The window's library pane, beside the playlist: a search box over the
// library (results as one types) and a list that browses it, artists ->
// albums -> tracks (LibraryView). Enter on a track (in the list, or in the
// search box for the selected or first result) adds it to the playlist; a
// double click plays it; Enter or a double click on an artist or album
// opens it. While no search is typed, the list is read again every
// kReloadSeconds when the library's count changed, so a first scan fills it
// as it goes.
//
// Thread: the front end's.
#pragma once

#include "host/desktop/fltk.h"

#include <functional>
#include <string>

#include "host/desktop/library_view.h"
#include "sdk/player_client.h"

class Fl_Input;
class Fl_Hold_Browser;

namespace host::desktop {

class LibraryPane : public Fl_Group {
 public:
  static constexpr double kReloadSeconds = 2.0;
  static constexpr int kSearchHeight = 26;

  LibraryPane(int x, int y, int w, int h, sdk::PlayerClient player);
  ~LibraryPane() override;

  // The two controls, for where they are.
  Fl_Widget& search() const;
  Fl_Widget& list() const;
  // Where line (from 1) shows in the window while the list is not
  // scrolled; false when the list has no such line.
  bool LinePlace(int line, int* x, int* y, int* w, int* h) const;

 private:
  class SearchBox;
  class List;

  void Show();
  // Enter (play false) or a double click (play true) on line (from 1).
  void Choose(int line, bool play);
  void SearchChanged();
  static void OnReload(void* self);

  LibraryView view_;
  Fl_Input* search_ = nullptr;
  Fl_Hold_Browser* list_ = nullptr;
  std::string typed_;
};

}  // namespace host::desktop
