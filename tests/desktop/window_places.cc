// window_places: where the player's window puts what a GUI test clicks, read
// from a window built by the window's own code (MainWindow, not shown), so a
// test follows the window when its layout changes. One "name x y w h" line
// per place, in pixels of the window's client area:
//
//   menu_file menu_plugins     the menu bar's titles
//   previous play pause stop next shuffle repeat
//                              the buttons, found by their tooltips
//   seek volume                the progress bar and the volume slider
//   row                        the playlist's first row (h: the height of
//                              every row), between the table's borders
//   library_search library_list
//                              the library pane's search box and list
//   library_row                the list's first line (h: every line's)
//   library_reason library_rebuild
//                              the unavailable library's reason and its
//                              "Rebuild library" button (shown only then)
//
// Exit status 1 when a control is not found once, 2 without a display.
#include "host/desktop/fltk.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "host/desktop/library_pane.h"
#include "host/desktop/main_window.h"
#include "host/desktop/playlist_table.h"
#include "host/desktop/seek_bar.h"
#include "platform/window.h"

namespace {

using host::desktop::MainWindow;
using host::desktop::PlaylistTable;
using host::desktop::SeekBar;

LRESULT SilentPlayer(HWND, UINT, WPARAM, LPARAM) { return 0; }

void Print(const char* name, int x, int y, int w, int h) {
  std::printf("%s %d %d %d %d\n", name, x, y, w, h);
}

bool TooltipStarts(const Fl_Widget* widget, std::string_view start) {
  return widget->tooltip() != nullptr &&
         std::string_view(widget->tooltip()).substr(0, start.size()) == start;
}

// The titles as Fl_Menu_Bar::draw lays them out: from 6 px in, each as wide
// as its measured label and 16 px more.
int PrintMenuTitles(const Fl_Menu_Bar& bar) {
  const char* names[] = {"menu_file", "menu_plugins"};
  int x = bar.x() + 6;
  std::size_t printed = 0;
  for (const Fl_Menu_Item* item = bar.menu(); item != nullptr && item->text != nullptr;
       item = item->next()) {
    const int width = item->measure(nullptr, &bar) + 16;
    if (printed < std::size(names)) Print(names[printed++], x, bar.y(), width, bar.h());
    x += width;
  }
  if (printed == std::size(names)) return 0;
  std::fprintf(stderr, "window_places: the menu bar has %zu titles\n", printed);
  return 1;
}

}  // namespace

int main() {
  fl_open_display();
  if (fl_display == nullptr) {
    std::fprintf(stderr, "window_places: no display\n");
    return 2;
  }
  HWND player = platform::CreateWindow(SilentPlayer);
  MainWindow window(sdk::PlayerClient(player), {});

  const struct {
    const char* name;
    std::function<bool(const Fl_Widget*)> is;
  } wanted[] = {
      {"previous", [](const Fl_Widget* w) { return TooltipStarts(w, "Previous"); }},
      {"play", [](const Fl_Widget* w) { return TooltipStarts(w, "Play"); }},
      {"pause", [](const Fl_Widget* w) { return TooltipStarts(w, "Pause"); }},
      {"stop", [](const Fl_Widget* w) { return TooltipStarts(w, "Stop"); }},
      {"next", [](const Fl_Widget* w) { return TooltipStarts(w, "Next"); }},
      {"shuffle", [](const Fl_Widget* w) { return TooltipStarts(w, "Shuffle"); }},
      {"repeat", [](const Fl_Widget* w) { return TooltipStarts(w, "Repeat"); }},
      {"seek", [](const Fl_Widget* w) { return dynamic_cast<const SeekBar*>(w) != nullptr; }},
      {"volume", [](const Fl_Widget* w) { return dynamic_cast<const Fl_Slider*>(w) != nullptr; }},
  };
  int status = 0;
  const Fl_Menu_Bar* bar = nullptr;
  for (const auto& place : wanted) {
    std::vector<const Fl_Widget*> found;
    for (int i = 0; i < window.children(); ++i) {
      const Fl_Widget* child = window.child(i);
      if (place.is(child)) found.push_back(child);
      if (auto* menu = dynamic_cast<const Fl_Menu_Bar*>(child)) bar = menu;
    }
    if (found.size() != 1) {
      std::fprintf(stderr, "window_places: %zu controls for %s\n", found.size(), place.name);
      status = 1;
      continue;
    }
    Print(place.name, found[0]->x(), found[0]->y(), found[0]->w(), found[0]->h());
  }
  if (bar == nullptr) {
    std::fprintf(stderr, "window_places: no menu bar\n");
    status = 1;
  } else if (PrintMenuTitles(*bar) != 0) {
    status = 1;
  }

  PlaylistTable& table = window.table();
  table.SetRows(2);
  int x = 0, y = 0, w = 0, h = 0;
  if (table.CellPlace(0, PlaylistTable::kPosition, &x, &y, &w, &h)) {
    const int left = table.x() + Fl::box_dx(table.box());
    Print("row", left, y, table.w() - Fl::box_dw(table.box()) - Fl::scrollbar_size(), h);
  } else {
    std::fprintf(stderr, "window_places: the table shows no first row\n");
    status = 1;
  }
  host::desktop::LibraryPane& library = window.library();
  const struct {
    const char* name;
    const Fl_Widget& part;
  } parts[] = {{"library_search", library.search()},
               {"library_list", library.list()},
               {"library_reason", library.reason()},
               {"library_rebuild", library.rebuild()}};
  for (const auto& [name, part] : parts) Print(name, part.x(), part.y(), part.w(), part.h());
  // Without a library the list holds its one note, a line like any other.
  if (library.LinePlace(1, &x, &y, &w, &h)) {
    Print("library_row", x, y, w, h);
  } else {
    std::fprintf(stderr, "window_places: the library list shows no line\n");
    status = 1;
  }
  platform::DestroyWindow(player);
  return status;
}
