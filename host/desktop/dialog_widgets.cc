#include "host/desktop/dialog_widgets.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "host/desktop/dialog_font.h"
#include "platform/dialog_input.h"
#include "platform/window.h"

namespace host::desktop {
namespace {

namespace input = platform::input;

std::string Text(HWND hwnd) { return platform::GetWindowText(hwnd); }

// Ctrl+Tab and Ctrl+Page Down choose the next tab, Ctrl+Shift+Tab and
// Ctrl+Page Up the one before, from whatever has the focus. True when the
// key of the event is one of them (and went to the dialog of hwnd).
bool PressedTabKey(HWND hwnd) {
  if (!(Fl::event_state() & FL_CTRL)) return false;
  const int key = Fl::event_key();
  const bool shift = (Fl::event_state() & FL_SHIFT) != 0;
  if (key == FL_Tab) {
    input::PressKey(hwnd, shift ? input::Key::kPreviousTab : input::Key::kNextTab);
    return true;
  }
  if (key == FL_Page_Down || key == FL_Page_Up) {
    input::PressKey(hwnd, key == FL_Page_Down ? input::Key::kNextTab : input::Key::kPreviousTab);
    return true;
  }
  return false;
}

bool Shown(HWND hwnd) { return (platform::GetWindowStyle(hwnd) & platform::WS_VISIBLE) != 0; }

// "\r\n" as the platform's edit boxes hold a line break, "\n" as FLTK does.
std::string ToWidget(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}
std::string FromWidget(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') out += '\r';
    out += *p;
  }
  return out;
}

// A menu label as FLTK reads it: '/', '&', '_' and '\' stand for themselves.
std::string MenuText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '/' || c == '&' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The printable letter a key press typed, without Ctrl, Alt or Meta; 0 for
// any other key (the space bar included, which opens or ticks).
char TypedLetter() {
  if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) return 0;
  const char* text = Fl::event_text();
  if (text == nullptr || text[0] == '\0' || text[1] != '\0') return 0;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  return c > ' ' && c < 0x7F ? static_cast<char>(c) : 0;
}

// A list or drop-down list takes a typed letter as a choice: the next row
// after the selected one (from the top again past the end) that begins with
// the letter, in either case, is picked. The letter is used up whether or not
// a row begins with it, so it is never taken as a button's "&" letter.
int PickByLetter(HWND control, LRESULT selected, char letter) {
  const std::vector<std::string> rows = platform::GetControlEntries(control);
  const int count = static_cast<int>(rows.size());
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (int step = 1; step <= count; ++step) {
    const int row = (static_cast<int>(selected < 0 ? -1 : selected) + step) % count;
    if (!rows[static_cast<std::size_t>(row)].empty() &&
        lower(rows[static_cast<std::size_t>(row)][0]) == lower(letter)) {
      input::PickEntry(control, row);
      break;
    }
  }
  return 1;
}

}  // namespace

void SyncedWidget::Sync() {
  Fl_Widget* w = widget();
  if (Shown(hwnd_)) {
    w->show();
  } else {
    w->hide();
  }
  if (platform::IsWindowEnabled(hwnd_)) {
    w->activate();
  } else {
    w->deactivate();
  }
  SyncOwn();
  w->redraw();
}

StaticText::StaticText(HWND hwnd, int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), SyncedWidget(hwnd) {}

void StaticText::SyncOwn() { text_ = Text(hwnd_); }

void StaticText::draw() {
  fl_push_clip(x(), y(), w(), h());
  fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
  DrawTextLines(text_, x(), y(), w());
  fl_pop_clip();
}

BitmapBox::BitmapBox(HWND hwnd, int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), SyncedWidget(hwnd) {}

void BitmapBox::SyncOwn() {
  const auto bitmap = reinterpret_cast<platform::HBITMAP>(
      platform::SendMessage(hwnd_, STM_GETIMAGE, IMAGE_BITMAP, 0));
  if (bitmap == shown_) return;
  shown_ = bitmap;
  image_.reset();
  pixels_.reset();
  const platform::BitmapData* data = platform::BitmapPixels(bitmap);
  if (data == nullptr || data->width <= 0 || data->height <= 0) return;
  // A copy: the bitmap belongs to the program and may go at any time.
  const std::size_t count = static_cast<std::size_t>(data->width) * data->height;
  pixels_ = std::make_unique<unsigned char[]>(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t index = data->pixels[i];
    const std::uint32_t rgb = index < data->palette.size() ? data->palette[index] : 0;
    pixels_[i * 3] = static_cast<unsigned char>(rgb >> 16);
    pixels_[i * 3 + 1] = static_cast<unsigned char>(rgb >> 8);
    pixels_[i * 3 + 2] = static_cast<unsigned char>(rgb);
  }
  image_ = std::make_unique<Fl_RGB_Image>(pixels_.get(), data->width, data->height, 3);
  const platform::Rect r = platform::GetWindowRect(hwnd_);
  size(r.width(), r.height());
}

void BitmapBox::draw() {
  if (image_) image_->draw(x(), y());
}

PushButton::PushButton(HWND hwnd, int x, int y, int w, int h)
    : Fl_Button(x, y, w, h), SyncedWidget(hwnd) {
  labelfont(static_cast<Fl_Font>(DialogFont::Face()));
  labelsize(DialogFont::kPixelSize);
  callback([](Fl_Widget* w, void*) { input::Click(dynamic_cast<PushButton*>(w)->hwnd()); });
}

void PushButton::SyncOwn() {
  label_ = Text(hwnd_);
  label(label_.c_str());
}

LeftTextCheckBox::LeftTextCheckBox(HWND hwnd, int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), SyncedWidget(hwnd) {}

void LeftTextCheckBox::SyncOwn() {
  label_ = Text(hwnd_);
  checked_ = platform::SendMessage(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void LeftTextCheckBox::draw() {
  fl_push_clip(x(), y(), w(), h());
  draw_box(FL_FLAT_BOX, x(), y(), w(), h(),
           parent() != nullptr ? parent()->color() : FL_BACKGROUND_COLOR);
  DialogFont::Use();
  fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
  const int text_top = y() + (h() - fl_height()) / 2;
  DrawTextLines(label_, x(), text_top, w() - kBox);
  // Where the space bar acts, for a keyboard user.
  if (Fl::focus() == this) draw_focus(FL_NO_BOX, x(), y(), w() - kBox - 1, h());
  const int bx = x() + w() - kBox, by = y() + (h() - kBox) / 2;
  draw_box(FL_DOWN_BOX, bx, by, kBox, kBox, FL_BACKGROUND2_COLOR);
  if (checked_) {
    fl_color(FL_FOREGROUND_COLOR);
    fl_line_style(FL_SOLID, 2);
    fl_line(bx + 3, by + 6, bx + 5, by + 9, bx + 10, by + 3);
    fl_line_style(0);
  }
  fl_pop_clip();
}

int LeftTextCheckBox::handle(int event) {
  switch (event) {
    case FL_PUSH:
      if (Fl::visible_focus()) take_focus();
      return 1;
    case FL_RELEASE:
      if (Fl::event_inside(this)) input::Click(hwnd_);
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS: redraw(); return 1;  // takes the focus, so the space bar reaches it
    case FL_KEYBOARD:
      if (Fl::event_key() != ' ') return 0;
      input::Click(hwnd_);
      return 1;
    default: return Fl_Widget::handle(event);
  }
}

ComboBox::ComboBox(HWND hwnd, int x, int y, int w, int h)
    : Fl_Choice(x, y, w, h), SyncedWidget(hwnd) {
  textfont(static_cast<Fl_Font>(DialogFont::Face()));
  textsize(DialogFont::kPixelSize);
  callback([](Fl_Widget* w, void*) {
    auto* combo = dynamic_cast<ComboBox*>(w);
    input::PickEntry(combo->hwnd(), combo->value());
  });
}

int ComboBox::ClosedHeight() {
  DialogFont::Use();
  return fl_height() + 8;
}

int ComboBox::handle(int event) {
  if (event == FL_KEYBOARD) {
    const LRESULT selected = platform::SendMessage(hwnd_, CB_GETCURSEL, 0, 0);
    if (const char letter = TypedLetter()) return PickByLetter(hwnd_, selected, letter);
    // Up and Down choose the entry above or below, the list closed; they do
    // not move the focus on. At either end the choice stays.
    const int key = Fl::event_key();
    if ((key == FL_Up || key == FL_Down) && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
      // With nothing chosen either key takes the first entry.
      const int row = selected < 0 ? 0 : static_cast<int>(selected) + (key == FL_Down ? 1 : -1);
      input::PickEntry(hwnd_, row);  // past either end: refused, the choice stays
      return 1;
    }
  }
  if (event != FL_PUSH) return Fl_Choice::handle(event);
  // The list's own loop runs inside Fl_Choice::handle; the platform hears
  // that it opened and, when nothing was picked, that it closed.
  const HWND hwnd = hwnd_;
  input::DropDown(hwnd, true);
  const int handled = Fl_Choice::handle(event);
  if (platform::SendMessage(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0) input::DropDown(hwnd, false);
  return handled;
}

void ComboBox::SyncOwn() {
  clear();
  for (const std::string& row : platform::GetControlEntries(hwnd_)) add(MenuText(row).c_str());
  value(static_cast<int>(platform::SendMessage(hwnd_, CB_GETCURSEL, 0, 0)));
}

ListBox::ListBox(HWND hwnd, int x, int y, int w, int h)
    : Fl_Hold_Browser(x, y, w, h), SyncedWidget(hwnd) {
  format_char(0);  // rows are shown as they are
  textfont(static_cast<Fl_Font>(DialogFont::Face()));
  textsize(DialogFont::kPixelSize);
  callback([](Fl_Widget* w, void*) {
    auto* list = dynamic_cast<ListBox*>(w);
    if (list->value() > 0) input::PickEntry(list->hwnd(), list->value() - 1);
  });
}

int ListBox::handle(int event) {
  if (event == FL_KEYBOARD) {
    if (const char letter = TypedLetter()) {
      return PickByLetter(hwnd_, platform::SendMessage(hwnd_, LB_GETCURSEL, 0, 0), letter);
    }
  }
  return Fl_Hold_Browser::handle(event);
}

void ListBox::SyncOwn() {
  clear();
  for (const std::string& row : platform::GetControlEntries(hwnd_)) add(row.c_str());
  const LRESULT selected = platform::SendMessage(hwnd_, LB_GETCURSEL, 0, 0);
  value(selected >= 0 ? static_cast<int>(selected) + 1 : 0);
}

template <typename Input>
EditBox<Input>::EditBox(HWND hwnd, int x, int y, int w, int h)
    : Input(x, y, w, h), SyncedWidget(hwnd) {
  this->textfont(static_cast<Fl_Font>(DialogFont::Face()));
  this->textsize(DialogFont::kPixelSize);
  this->when(FL_WHEN_CHANGED);
  this->callback([](Fl_Widget* w, void*) {
    auto* edit = dynamic_cast<EditBox<Input>*>(w);
    // Refused (read-only, not a digit, past the limit): the box shows the
    // platform's text again.
    if (!input::SetTextByUser(edit->hwnd(), FromWidget(edit->value()))) edit->SyncOwn();
  });
}

template <typename Input>
int EditBox<Input>::handle(int event) {
  // Before the box's own keys, which may take Ctrl+Tab or the page keys.
  if (event == FL_KEYBOARD && PressedTabKey(hwnd_)) return 1;
  return Input::handle(event);
}

template <typename Input>
void EditBox<Input>::SyncOwn() {
  const std::string text = ToWidget(Text(hwnd_));
  if (text != this->value()) {
    this->value(text.c_str());
    // A text the program set is shown from its start, as a box shows it.
    if (Fl::focus() != this) this->position(0);
  }
  this->readonly((platform::GetWindowStyle(hwnd_) & platform::ES_READONLY) != 0 ? 1 : 0);
  this->color((platform::GetWindowStyle(hwnd_) & platform::ES_READONLY) != 0
                  ? FL_BACKGROUND_COLOR
                  : FL_BACKGROUND2_COLOR);
}

template class EditBox<Fl_Input>;
template class EditBox<Fl_Secret_Input>;

MultiLineEdit::MultiLineEdit(HWND hwnd, int x, int y, int w, int h)
    : Fl_Text_Editor(x, y, w, h), SyncedWidget(hwnd) {
  buffer(&text);
  textfont(static_cast<Fl_Font>(DialogFont::Face()));
  textsize(DialogFont::kPixelSize);
  wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  text.add_modify_callback(Changed, this);
}

void MultiLineEdit::Changed(int, int inserted, int deleted, int, const char*, void* self) {
  auto* edit = static_cast<MultiLineEdit*>(self);
  if (edit->syncing_ || (inserted == 0 && deleted == 0)) return;
  char* now = edit->text.text();
  const bool taken = input::SetTextByUser(edit->hwnd(), FromWidget(now));
  std::free(now);
  // Refused (read-only, past the limit): the box shows the platform's text again.
  if (!taken) edit->SyncOwn();
}

int MultiLineEdit::handle(int event) {
  if (event == FL_KEYBOARD) {
    if (PressedTabKey(hwnd_)) return 1;
    // Tab moves on, as in a dialog's other boxes, rather than typing a tab.
    if (Fl::event_key() == FL_Tab && !(Fl::event_state() & (FL_CTRL | FL_ALT))) return 0;
  }
  return Fl_Text_Editor::handle(event);
}

void MultiLineEdit::SyncOwn() {
  const std::string shown = ToWidget(Text(hwnd_));
  char* now = text.text();
  const bool same = shown == now;
  std::free(now);
  if (!same) {
    syncing_ = true;
    text.text(shown.c_str());
    syncing_ = false;
    // A text the program set is shown from its start, as a box shows it.
    if (Fl::focus() != this) insert_position(0);
  }
  const bool read_only = (platform::GetWindowStyle(hwnd_) & platform::ES_READONLY) != 0;
  color(read_only ? FL_BACKGROUND_COLOR : FL_BACKGROUND2_COLOR);
  redraw();
}

TabStrip::TabStrip(HWND hwnd, int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), SyncedWidget(hwnd) {}

int TabStrip::HeaderHeight() {
  DialogFont::Use();
  return fl_height() + 8;
}

void TabStrip::SyncOwn() {}

int TabStrip::HeaderWidth(const std::string& text) {
  return DialogFont::TextWidth(text) + 2 * kTabPadding;
}

int TabStrip::TabWidth(int index) const {
  return HeaderWidth(platform::GetControlEntries(hwnd_)[static_cast<std::size_t>(index)]);
}

int TabStrip::TabAt(int px) const {
  const int count = static_cast<int>(platform::GetControlEntries(hwnd_).size());
  int left = x() + kHeadersInset;
  for (int i = 0; i < count; ++i) {
    const int width = TabWidth(i);
    if (px >= left && px < left + width) return i;
    left += width;
  }
  return -1;
}

void TabStrip::draw() {
  const std::vector<std::string> tabs = platform::GetControlEntries(hwnd_);
  const int selected = static_cast<int>(platform::SendMessage(hwnd_, TCM_GETCURSEL, 0, 0));
  const int header = HeaderHeight();
  const Fl_Color ground = parent() != nullptr ? parent()->color() : FL_BACKGROUND_COLOR;
  draw_box(FL_FLAT_BOX, x(), y(), w(), header, ground);
  // The display area's frame, under the tabs.
  draw_box(FL_UP_BOX, x(), y() + header - 2, w(), h() - header + 2, ground);
  int left = x() + kHeadersInset;
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
    const int width = TabWidth(i);
    const bool chosen = i == selected;
    // The chosen tab stands taller and joins the area below it.
    const int top = y() + (chosen ? 0 : 2);
    draw_box(FL_UP_BOX, left, top, width, y() + header - top + (chosen ? 1 : -2), ground);
    if (chosen) draw_box(FL_FLAT_BOX, left + 2, y() + header - 3, width - 4, 4, ground);
    fl_color(FL_FOREGROUND_COLOR);
    DialogFont::Use();
    fl_draw(tabs[static_cast<std::size_t>(i)].c_str(), left + kTabPadding,
            top + (header - 2 - fl_height()) / 2 + fl_height() - fl_descent());
    if (chosen && Fl::focus() == this)
      draw_focus(FL_UP_BOX, left + 1, top + 1, width - 2, header - 3);
    left += width;
  }
}

int TabStrip::handle(int event) {
  switch (event) {
    case FL_PUSH: {
      const int tab = Fl::event_y() < y() + HeaderHeight() ? TabAt(Fl::event_x()) : -1;
      if (tab >= 0) {
        if (Fl::visible_focus()) take_focus();
        input::SelectTab(hwnd_, tab);
      }
      return 1;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
      // A tab stop, so the pages can be chosen without a mouse. The whole
      // window is drawn again: drawn alone, the display area would cover the
      // page laid over it.
      if (Fl_Window* shown_in = window()) {
        shown_in->redraw();
      } else {
        redraw();
      }
      return 1;
    case FL_KEYBOARD: {
      const int key = Fl::event_key();
      if (key != FL_Left && key != FL_Right) return 0;
      const int selected = static_cast<int>(platform::SendMessage(hwnd_, TCM_GETCURSEL, 0, 0));
      // The tab beside the chosen one; at either end the choice stays.
      input::SelectTab(hwnd_, selected + (key == FL_Right ? 1 : -1));
      return 1;
    }
    default: return Fl_Widget::handle(event);
  }
}

PageGroup::PageGroup(HWND hwnd, int x, int y, int w, int h)
    : Fl_Group(x, y, w, h), SyncedWidget(hwnd) {
  end();
}

int PageGroup::handle(int event) {
  // A key the page's controls left reaches the page before the window, and
  // the group would take Ctrl+Tab for a move of the focus.
  if (event == FL_KEYBOARD && PressedTabKey(hwnd_)) return 1;
  return Fl_Group::handle(event);
}

DialogWindow::DialogWindow(HWND hwnd, int w, int h, const char* caption)
    : Fl_Double_Window(w, h), SyncedWidget(hwnd), caption_(caption) {
  label(caption_.c_str());
  end();
  // The close box; Escape and Enter come as keys (handle).
  callback([](Fl_Widget* w, void*) { input::CloseBox(dynamic_cast<DialogWindow*>(w)->hwnd()); });
}

int DialogWindow::handle(int event) {
  if (event == FL_SHORTCUT || event == FL_KEYBOARD) {
    if (PressedTabKey(hwnd_)) return 1;
    const int key = Fl::event_key();
    if (key == FL_Escape) {
      input::PressKey(hwnd_, input::Key::kEscape);
      return 1;
    }
    if (key == FL_Enter || key == FL_KP_Enter) {
      input::PressKey(hwnd_, input::Key::kEnter);
      return 1;
    }
  }
  return Fl_Double_Window::handle(event);
}

}  // namespace host::desktop
