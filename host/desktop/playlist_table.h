// The playlist as a virtual table: it holds no rows of its own, only their
// count, and asks for the text of the rows it draws, so a playlist of
// 100,000 entries costs what the visible rows cost. Columns: position,
// artist, title, album, length; the current entry is marked.
#pragma once

#include "host/desktop/fltk.h"

#include <cstddef>
#include <functional>
#include <vector>

#include "sdk/player_client.h"

namespace host::desktop {

class PlaylistTable : public Fl_Table_Row {
 public:
  enum Column { kPosition, kArtist, kTitle, kAlbum, kLength, kColumns };

  PlaylistTable(int x, int y, int w, int h);

  // The row's text; called only for rows being drawn. The reference must
  // stay valid until the next call.
  std::function<const sdk::EntryText&(std::size_t row)> row_text;
  // A row double-clicked, or Enter on the selection's first row.
  std::function<void(std::size_t row)> on_activate;
  // Delete pressed: the selected rows, highest first.
  std::function<void(const std::vector<std::size_t>& rows)> on_delete;

  // Sets the row count (the playlist's length) and the marked row.
  void SetRows(std::size_t count);
  void SetCurrent(std::size_t row);
  // Scrolls so that row shows, if it does not.
  void ShowRow(std::size_t row);
  // Where a cell shows in the window, scrolled as the table is now; false
  // outside the rows and columns.
  bool CellPlace(std::size_t row, Column column, int* x, int* y, int* w, int* h);
  // The first and last rows on screen (last < first when there are none).
  int first_visible() const { return toprow; }
  int last_visible() const { return botrow; }

 protected:
  void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  void DrawHeader(int col, int x, int y, int w, int h);
  void DrawCell(int row, int col, int x, int y, int w, int h);
  void FitColumns();
  long current_ = -1;
};

}  // namespace host::desktop
