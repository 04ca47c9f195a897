/*
 * Mirrors the platform's dialog windows as FLTK widgets. ModalStarted makes a top window and lets
 * Build create the widgets inside it, page by page; after that WindowChanged finds a window's
 * widget in widgets_ and has it read its state again. Both maps hold plain pointers: the FLTK
 * groups own the widgets inside them, and the top windows go to Fl::delete_widget. ModalEnded
 * therefore clears the entries before it gives up the window.
 */
#include "host/desktop/dialog_view.h"

#include <algorithm>

#include "host/desktop/dialog_font.h"
#include "host/desktop/dialog_widgets.h"

namespace host::desktop {
namespace {

using platform::ControlKind;

// The new widget joins the FLTK group that is open at the time, which then owns it. Null for a
// kind outside the switch, which Build skips.
SyncedWidget* MakeControl(HWND hwnd, int x, int y, int w, int h) {
  const std::uint32_t style = platform::GetWindowStyle(hwnd);
  switch (platform::GetControlKind(hwnd)) {
    case ControlKind::kStatic:
      if ((style & 0x1F) == platform::SS_BITMAP) return new BitmapBox(hwnd, x, y, w, h);
      return new StaticText(hwnd, x, y, w, h);
    case ControlKind::kButton:
      if ((style & platform::BS_TYPEMASK) == platform::BS_AUTOCHECKBOX) {
        return new LeftTextCheckBox(hwnd, x, y, w, h);
      }
      return new PushButton(hwnd, x, y, w, h);
    case ControlKind::kEdit:
      if (style & platform::ES_MULTILINE) return new MultiLineEdit(hwnd, x, y, w, h);
      if (style & platform::ES_PASSWORD) return new MaskedEdit(hwnd, x, y, w, h);
      return new SingleLineEdit(hwnd, x, y, w, h);
    case ControlKind::kComboBox:
      return new ComboBox(hwnd, x, y, w, std::min(h, ComboBox::ClosedHeight()));
    case ControlKind::kListBox: return new ListBox(hwnd, x, y, w, h);
    case ControlKind::kTab: return new TabStrip(hwnd, x, y, w, h);
  }
  return nullptr;
}

}  // namespace

DialogView::DialogView() {
  double width = 0, height = 0;
  DialogFont::Measure(&width, &height);
  platform::SetDialogBaseUnits(width, height);
}

DialogView::~DialogView() {
  // Only the top windows are deleted here; each takes the widgets inside it along.
  for (auto& [hwnd, window] : windows_) {
    window->hide();
    Fl::delete_widget(window);
  }
}

// FLTK places widgets relative to the window, not to their group, so the parent's place is added:
// a control at 5, 5 on a page at 10, 20 goes to 15, 25.
void DialogView::Build(HWND hwnd, int x, int y) {
  const platform::Rect r = platform::GetWindowRect(hwnd);
  SyncedWidget* made = nullptr;
  if (platform::IsDialogWindow(hwnd)) {
    auto* page = new PageGroup(hwnd, x + r.left, y + r.top, r.width(), r.height());
    // PageGroup's constructor closes the group, so it is opened again for the children; end()
    // makes the parent current for the next sibling.
    page->begin();
    for (HWND child : platform::GetChildren(hwnd)) Build(child, x + r.left, y + r.top);
    page->end();
    made = page;
  } else {
    made = MakeControl(hwnd, x + r.left, y + r.top, r.width(), r.height());
  }
  if (made == nullptr) return;
  widgets_[hwnd] = made;
  made->Sync();
}

void DialogView::ModalStarted(HWND dialog) {
  const platform::Rect r = platform::GetWindowRect(dialog);
  auto* window =
      new DialogWindow(dialog, r.width(), r.height(), platform::GetWindowText(dialog).c_str());
  window->begin();
  for (HWND child : platform::GetChildren(dialog)) Build(child, 0, 0);
  window->end();
  windows_[dialog] = window;
  widgets_[dialog] = window;
  // Centred on the screen, or over the dialog it opens from.
  int left = (Fl::w() - r.width()) / 2, top = (Fl::h() - r.height()) / 2;
  for (const auto& [other, shown] : windows_) {
    if (other == dialog || (platform::GetWindowStyle(dialog) & platform::DS_CENTER)) continue;
    // A dialog 200 wide over one at 300 that is 400 wide goes to 300 + (400 - 200) / 2 = 400.
    left = shown->x() + (shown->w() - r.width()) / 2;
    top = shown->y() + (shown->h() - r.height()) / 2;
  }
  // A dialog larger than what it is centred on could get a negative place, with its top left
  // corner off the screen.
  window->position(std::max(0, left), std::max(0, top));
  window->set_modal();
  window->show();
}

void DialogView::ModalEnded(HWND dialog) {
  const auto it = windows_.find(dialog);
  if (it == windows_.end()) return;
  DialogWindow* window = it->second;
  windows_.erase(it);
  Forget(dialog);
  window->hide();
  // Deleted once FLTK is back in its loop: a callback of it may be running.
  Fl::delete_widget(window);
}

// Goes by the platform's child list, so the dialog must still have its children when ModalEnded
// runs; an entry missed here would outlive its widget.
void DialogView::Forget(HWND hwnd) {
  for (HWND child : platform::GetChildren(hwnd)) Forget(child);
  widgets_.erase(hwnd);
}

void DialogView::Restack(HWND parent) {
  const auto holder = widgets_.find(parent);
  if (holder == widgets_.end()) return;
  auto* group = dynamic_cast<Fl_Group*>(holder->second->widget());
  if (group == nullptr) return;
  for (HWND child : platform::GetChildren(parent)) {
    const auto it = widgets_.find(child);
    // add() first takes the widget out of its old place, so adding them all in turn leaves the
    // group in the platform's order.
    if (it != widgets_.end()) group->add(it->second->widget());  // to the end: on top
  }
  group->redraw();
}

void DialogView::WindowChanged(HWND window) {
  const auto it = widgets_.find(window);
  if (it == widgets_.end()) return;  // not shown (yet): built from the platform later
  it->second->Sync();
  if (platform::IsDialogWindow(window)) Restack(platform::GetParent(window));
}

void DialogView::BringToFront(HWND dialog) {
  // Asks count first, since [] would add a null entry for a dialog that is not shown.
  if (DialogWindow* window = windows_.count(dialog) ? windows_[dialog] : nullptr) window->show();
}

Fl_Window* DialogView::WindowOf(HWND dialog) const {
  const auto it = windows_.find(dialog);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace host::desktop
