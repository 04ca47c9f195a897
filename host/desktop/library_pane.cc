/*
 * Puts a search box and a browsable list over a LibraryView, and swaps the list for a notice while
 * the library is unavailable. Keys, clicks and typed text come in through the two nested widgets,
 * which call Choose and SearchChanged; these pass the request to view_, and Show copies its rows
 * into the list. List line n stands for row n - 1, so a change of view_'s rows has to be followed
 * by Show. A repeating timer polls the library's state and, at the artists level, its contents.
 */
#include "host/desktop/library_pane.h"

#include "host/desktop/desktop_text.h"

#define Window QuelvarX11Window
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#undef Window

namespace host::desktop {

// Enter adds the selected result, or the first one.
class LibraryPane::SearchBox : public Fl_Input {
 public:
  SearchBox(int x, int y, int w, int h, LibraryPane& pane) : Fl_Input(x, y, w, h), pane_(pane) {}
  int handle(int event) override {
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
      const int line = pane_.list_->value();
      pane_.Choose(line > 0 ? line : 1, false);
      return 1;
    }
    const int used = Fl_Input::handle(event);
    // Compared after each event other than Enter, so pasted or cut text searches as typed text
    // does, while a cursor move leaves the results alone.
    if (value() != pane_.typed_) pane_.SearchChanged();
    return used;
  }

 private:
  LibraryPane& pane_;
};

class LibraryPane::List : public Fl_Hold_Browser {
 public:
  List(int x, int y, int w, int h, LibraryPane& pane) : Fl_Hold_Browser(x, y, w, h), pane_(pane) {
    format_char(0);  // names are shown as they are, '@' included
  }
  int handle(int event) override {
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
      if (value() > 0) pane_.Choose(value(), false);
      return 1;
    }
    if (event == FL_RELEASE && Fl::event_clicks() > 0) {
      // The browser handles the release first, because Choose may clear the list and with it the
      // items the browser is working on.
      const int used = Fl_Hold_Browser::handle(event);
      if (value() > 0) pane_.Choose(value(), true);
      Fl::event_clicks(0);
      return used;
    }
    return Fl_Hold_Browser::handle(event);
  }
  // find_line and item_height are protected in Fl_Browser; this makes the height available to
  // LinePlace.
  int LineHeight(int line) const {
    void* item = find_line(line);
    return item != nullptr ? item_height(item) : 0;
  }

 private:
  LibraryPane& pane_;
};

LibraryPane::LibraryPane(int x, int y, int w, int h, sdk::PlayerClient player)
    : Fl_Group(x, y, w, h), player_(player), view_(player) {
  // Fl_Group's constructor left this group current, so the widgets made up to end() become its
  // children and are deleted with it.
  search_ = new SearchBox(x, y, w, kSearchHeight, *this);
  search_->tooltip("Search the library: Enter adds the selected result");
  list_ = new List(x, y + kSearchHeight, w, h - kSearchHeight, *this);
  list_->tooltip("The library: Enter adds a track, a double click plays it");
  reason_ = new Fl_Box(x, y, w, kReasonHeight);
  reason_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  reason_->labelsize(kReasonTextSize);
  rebuild_ = new Fl_Button(x, y, kRebuildWidth, kRebuildHeight, "Rebuild library");
  rebuild_->tooltip("Rebuild library: set the damaged file aside and scan the music folders again");
  rebuild_->callback(&LibraryPane::OnRebuild, this);
  reason_->hide();
  rebuild_->hide();
  end();
  // Drawn where the list gives way to the notice.
  box(FL_FLAT_BOX);
  resizable(list_);
  PlaceNotice();
  view_.Reload();
  Show();
  ShowState();
  Fl::add_timeout(kReloadSeconds, &LibraryPane::OnReload, this);
}

// A timeout left behind would call OnReload with a deleted pane.
LibraryPane::~LibraryPane() { Fl::remove_timeout(&LibraryPane::OnReload, this); }

Fl_Widget& LibraryPane::search() const { return *search_; }
Fl_Widget& LibraryPane::list() const { return *list_; }
Fl_Widget& LibraryPane::reason() const { return *reason_; }
Fl_Widget& LibraryPane::rebuild() const { return *rebuild_; }

void LibraryPane::resize(int x, int y, int w, int h) {
  // The group scales its children here, the notice's included, so PlaceNotice has to come after.
  Fl_Group::resize(x, y, w, h);
  PlaceNotice();
}

void LibraryPane::PlaceNotice() {
  // For a pane whose y is 100, the reason starts at 132 and the button at 162.
  const int top = y() + kSearchHeight + kNoticeMargin;
  reason_->resize(x() + kNoticeMargin, top, w() - 2 * kNoticeMargin, kReasonHeight);
  rebuild_->resize(x() + kNoticeMargin, top + kReasonHeight + kNoticeMargin, kRebuildWidth,
                   kRebuildHeight);
}

void LibraryPane::ShowState() {
  const sdk::LibraryStatus status = player_.Library();
  const bool unavailable = status.state == sdk::LibraryState::kUnavailable;
  if (unavailable == (reason_->visible() != 0) && reason_text_ == status.reason) return;
  if (unavailable) {
    reason_text_ = status.reason;
    const std::string line = "Library unavailable: " + ValidUtf8(reason_text_);
    reason_->copy_label(line.c_str());
    reason_->copy_tooltip(line.c_str());
    list_->hide();
    reason_->show();
    rebuild_->show();
  } else {
    reason_text_.clear();
    reason_->hide();
    rebuild_->hide();
    list_->show();
  }
  redraw();
}

void LibraryPane::OnRebuild(Fl_Widget*, void* self) {
  auto* pane = static_cast<LibraryPane*>(self);
  pane->player_.RebuildLibrary();
  pane->ShowState();
  pane->view_.Reload();
  pane->Show();
  // The button is gone: the keys go on in the list it gave way to.
  if (pane->list_->Fl_Widget::visible()) pane->list_->take_focus();
}

bool LibraryPane::LinePlace(int line, int* x, int* y, int* w, int* h) const {
  if (line < 1 || line > list_->size()) return false;
  *h = static_cast<const List*>(list_)->LineHeight(line);
  *x = list_->x() + Fl::box_dx(list_->box());
  *y = list_->y() + Fl::box_dy(list_->box()) + (line - 1) * *h;
  *w = list_->w() - Fl::box_dw(list_->box()) - Fl::scrollbar_size();
  return *h > 0;
}

void LibraryPane::Show() {
  list_->clear();
  for (const LibraryView::Row& row : view_.rows()) list_->add(row.text.c_str());
  list_->redraw();
}

void LibraryPane::Choose(int line, bool play) {
  if (line < 1) return;
  const std::size_t shown = view_.rows().size();
  const LibraryView::Level before = view_.level();
  view_.Choose(static_cast<std::size_t>(line - 1), play);
  // Only a step to another level redraws the list; an added track keeps it
  // and its selection, so Enter can add the next one.
  if (view_.level() != before || view_.rows().size() != shown) {
    Show();
    // Refilling dropped the selection; the first line gets it so that the keys go on from there.
    if (list_->size() > 0) list_->value(1);
  }
}

void LibraryPane::SearchChanged() {
  typed_ = search_->value();
  view_.Search(typed_);
  Show();
}

void LibraryPane::OnReload(void* self) {
  auto* pane = static_cast<LibraryPane*>(self);
  pane->ShowState();
  // A search or an opened artist or album is left as it is. At the artists level the list is
  // refilled only when the total or the row count differs, since a refill loses the selection and
  // the scroll position.
  if (pane->typed_.empty() && pane->view_.level() == LibraryView::Level::kArtists) {
    const std::int64_t total = pane->view_.total();
    const std::size_t rows = pane->view_.rows().size();
    pane->view_.Reload();
    if (pane->view_.total() != total || pane->view_.rows().size() != rows) pane->Show();
  }
  Fl::repeat_timeout(kReloadSeconds, &LibraryPane::OnReload, self);
}

}  // namespace host::desktop
