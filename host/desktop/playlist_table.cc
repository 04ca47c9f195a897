/*
 * Draws the playlist as an FLTK table that keeps no song data of its own. The owner sets the row
 * count and the current row, and each cell asks row_text for its entry while it is painted. Clicks
 * and keys become on_activate and on_delete calls carrying row indices, and changing the playlist
 * is left to those callbacks. When an empty table fills, SetRows has to run before SetCurrent,
 * which records no current row while there are no rows.
 */
#include "host/desktop/playlist_table.h"

#include "host/desktop/fltk.h"

#include <algorithm>
#include <string>

#include "host/desktop/desktop_text.h"

namespace host::desktop {
namespace {

constexpr int kRowHeight = 20;
constexpr int kPositionWidth = 70;
constexpr int kLengthWidth = 64;
constexpr int kPadding = 4;
constexpr const char* kHeaders[PlaylistTable::kColumns] = {"#", "Artist", "Title", "Album",
                                                           "Length"};

Fl_Color CurrentRowColor() { return fl_rgb_color(255, 236, 179); }
Fl_Color OddRowColor() { return fl_rgb_color(246, 246, 246); }

}  // namespace

PlaylistTable::PlaylistTable(int x, int y, int w, int h) : Fl_Table_Row(x, y, w, h) {
  type(SELECT_MULTI);
  rows(0);
  cols(kColumns);
  col_header(1);
  col_header_height(kRowHeight + 2);
  col_resize(1);
  color(FL_WHITE);
  selection_color(fl_rgb_color(173, 206, 255));
  FitColumns();
  end();
}

void PlaylistTable::FitColumns() {
  // Position and length keep their widths; the text columns share the rest,
  // the title a little more.
  const int inner = w() - Fl::box_dw(box()) - Fl::scrollbar_size();
  // With 646 pixels inside, 512 are left for text: artist 153, title 204, and album the remaining
  // 155, so rounding loses no pixel. The floor of 120 keeps the text columns from vanishing in a
  // narrow table.
  const int rest = std::max(120, inner - kPositionWidth - kLengthWidth);
  col_width(kPosition, kPositionWidth);
  col_width(kArtist, rest * 3 / 10);
  col_width(kTitle, rest * 4 / 10);
  col_width(kAlbum, rest - rest * 3 / 10 - rest * 4 / 10);
  col_width(kLength, kLengthWidth);
}

void PlaylistTable::resize(int x, int y, int w, int h) {
  // The base class goes first because FitColumns reads the new width from w().
  Fl_Table_Row::resize(x, y, w, h);
  FitColumns();
}

void PlaylistTable::SetRows(std::size_t count) {
  // The cap keeps the count within int, which is what the table's row numbers are.
  const int wanted = static_cast<int>(std::min<std::size_t>(count, 1u << 30));
  if (wanted == rows()) return;
  // New rows copy the last row's height (25 when there is none), and setting
  // every row's height costs the table a pass over all rows per row: so the
  // first row gets the height, and the rest copy it.
  if (rows() == 0 && wanted > 0) {
    rows(1);
    row_height(0, kRowHeight);
  }
  rows(wanted);
  redraw();
}

void PlaylistTable::SetCurrent(std::size_t row) {
  // -1 equals no row index, so nothing is drawn as current in an empty table.
  const long wanted = rows() == 0 ? -1 : static_cast<long>(row);
  if (wanted == current_) return;
  current_ = wanted;
  redraw();
}

void PlaylistTable::ShowRow(std::size_t row) {
  const int r = static_cast<int>(row);
  if (r >= rows()) return;
  // The last row on screen may show only in part.
  if (r > toprow && r < botrow) return;
  // Leaves two rows of context above: row 20 scrolls the table to row 18, while rows 0 to 2 scroll
  // it to the top.
  row_position(std::max(0, r - 2));
}

bool PlaylistTable::CellPlace(std::size_t row, Column column, int* x, int* y, int* w, int* h) {
  if (row >= static_cast<std::size_t>(rows())) return false;
  // find_cell returns 0 when it has filled in the place, so true means that the four outputs are
  // valid.
  return find_cell(CONTEXT_CELL, static_cast<int>(row), column, *x, *y, *w, *h) == 0;
}

void PlaylistTable::draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) {
  switch (context) {
    case CONTEXT_STARTPAGE: fl_font(FL_HELVETICA, 13); return;
    case CONTEXT_COL_HEADER: DrawHeader(col, x, y, w, h); return;
    case CONTEXT_CELL: DrawCell(row, col, x, y, w, h); return;
    default: return;
  }
}

void PlaylistTable::DrawHeader(int col, int x, int y, int w, int h) {
  fl_push_clip(x, y, w, h);
  fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
  fl_color(FL_BLACK);
  fl_font(FL_HELVETICA_BOLD, 13);
  const Fl_Align align = col == kPosition || col == kLength ? FL_ALIGN_RIGHT : FL_ALIGN_LEFT;
  fl_draw(kHeaders[col], x + kPadding, y, w - 2 * kPadding, h, align);
  fl_pop_clip();
}

void PlaylistTable::DrawCell(int row, int col, int x, int y, int w, int h) {
  const bool current = row == current_;
  // Selection wins over the current row's colour, and that over the stripes; a selected current
  // row is still told apart by its bold text and play mark.
  const Fl_Color background = row_selected(row) ? selection_color()
                              : current         ? CurrentRowColor()
                              : (row % 2) != 0  ? OddRowColor()
                                                : color();
  fl_push_clip(x, y, w, h);
  fl_color(background);
  fl_rectf(x, y, w, h);
  if (row_text) {
    // Runs once per painted cell, so one row asks for the same entry several times in a redraw;
    // row_text should be cheap when repeated.
    const sdk::EntryText& entry = row_text(static_cast<std::size_t>(row));
    std::string text;
    Fl_Align align = FL_ALIGN_LEFT;
    switch (col) {
      case kPosition:
        text = std::to_string(row + 1);
        align = FL_ALIGN_RIGHT;
        break;
      case kArtist: text = entry.artist; break;
      case kTitle: text = entry.title; break;
      case kAlbum: text = entry.album; break;
      case kLength:
        text = ClockText(entry.length_ms);
        align = FL_ALIGN_RIGHT;
        break;
      default: break;
    }
    fl_font(current ? FL_HELVETICA_BOLD : FL_HELVETICA, 13);
    fl_color(FL_BLACK);
    if (current && col == kPosition) {
      // A play mark before the number.
      const int cy = y + h / 2;
      fl_polygon(x + kPadding, cy - 5, x + kPadding, cy + 5, x + kPadding + 8, cy);
    }
    // Texts are cut at the cell; '@' is not a symbol here.
    fl_draw(text.c_str(), x + kPadding, y, w - 2 * kPadding, h, align | FL_ALIGN_CLIP, nullptr, 0);
  }
  fl_color(fl_rgb_color(225, 225, 225));
  fl_line(x + w - 1, y, x + w - 1, y + h - 1);
  fl_pop_clip();
}

int PlaylistTable::handle(int event) {
  // A click on a row gives the table the keys (Enter, Delete, the arrows).
  if (event == FL_PUSH) take_focus();
  if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_clicks() > 0) {
    int row = -1;
    int col = -1;
    ResizeFlag resize_flag = RESIZE_NONE;
    if (cursor2rowcol(row, col, resize_flag) == CONTEXT_CELL && row >= 0 && on_activate) {
      // Cleared before the callback so that later code does not take the same press for a double
      // click again.
      Fl::event_clicks(0);
      on_activate(static_cast<std::size_t>(row));
      return 1;
    }
  }
  if (event == FL_KEYBOARD) {
    const int key = Fl::event_key();
    if ((key == FL_Enter || key == FL_KP_Enter) && on_activate) {
      // With several rows selected, only the topmost is activated; with none, the key goes on to
      // the base class.
      for (int r = 0; r < rows(); ++r) {
        if (row_selected(r)) {
          on_activate(static_cast<std::size_t>(r));
          return 1;
        }
      }
    }
    if (key == FL_Delete && on_delete) {
      std::vector<std::size_t> selected;
      // Collected from the bottom up, so that deleting in list order leaves the remaining indices
      // right: for rows 2, 5 and 7 the list is 7, 5, 2.
      for (int r = rows() - 1; r >= 0; --r) {
        if (row_selected(r)) selected.push_back(static_cast<std::size_t>(r));
      }
      if (!selected.empty()) {
        // The selection belongs to row numbers, not entries, so it is dropped before the deletion
        // moves other entries into those rows.
        select_all_rows(0);
        on_delete(selected);
        return 1;
      }
    }
  }
  return Fl_Table_Row::handle(event);
}

}  // namespace host::desktop
