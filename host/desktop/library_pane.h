// The window's library pane, beside the playlist: a search box over the
// library (results as one types) and a list that browses it, artists ->
// albums -> tracks (LibraryView). Enter on a track (in the list, or in the
// search box for the selected or first result) adds it to the playlist; a
// double click plays it; Enter or a double click on an artist or album
// opens it. While no search is typed, the list is read again every
// kReloadSeconds when the library's count changed, so a first scan fills it
// as it goes. While the library is unavailable (its file could not serve)
// the list gives way to a line with the reason and a "Rebuild library"
// button; once rebuilt, the list fills as at a first scan.
//
// Thread: the front end's.
#pragma once

#include "host/desktop/fltk.h"

#include <functional>
#include <string>

#include "host/desktop/library_view.h"
#include "sdk/player_client.h"

class Fl_Box;
class Fl_Button;
class Fl_Hold_Browser;
class Fl_Input;

namespace host::desktop {

class LibraryPane : public Fl_Group {
 public:
  static constexpr double kReloadSeconds = 2.0;
  static constexpr int kSearchHeight = 26;
  // The unavailable library's notice, where the list is: the reason in one
  // line across the pane, the button under it at the left.
  static constexpr int kNoticeMargin = 6;
  static constexpr int kReasonHeight = 24;
  static constexpr int kReasonTextSize = 12;
  static constexpr int kRebuildWidth = 130;
  static constexpr int kRebuildHeight = 28;

  LibraryPane(int x, int y, int w, int h, sdk::PlayerClient player);
  ~LibraryPane() override;

  // The controls, for where they are (the notice's have their places while
  // hidden too).
  Fl_Widget& search() const;
  Fl_Widget& list() const;
  Fl_Widget& reason() const;
  Fl_Widget& rebuild() const;
  // Where line (from 1) shows in the window while the list is not
  // scrolled; false when the list has no such line.
  bool LinePlace(int line, int* x, int* y, int* w, int* h) const;

  // Keeps the notice's controls at their sizes when the pane grows.
  void resize(int x, int y, int w, int h) override;

 private:
  class SearchBox;
  class List;

  void Show();
  // Asks the library's state and shows the notice or the list as it says.
  void ShowState();
  void PlaceNotice();
  static void OnRebuild(Fl_Widget*, void* self);
  // Enter (play false) or a double click (play true) on line (from 1).
  void Choose(int line, bool play);
  void SearchChanged();
  static void OnReload(void* self);

  sdk::PlayerClient player_;
  LibraryView view_;
  Fl_Input* search_ = nullptr;
  Fl_Hold_Browser* list_ = nullptr;
  Fl_Box* reason_ = nullptr;
  Fl_Button* rebuild_ = nullptr;
  std::string reason_text_;  // the reason's label: the box keeps a pointer to it
  std::string typed_;
};

}  // namespace host::desktop
