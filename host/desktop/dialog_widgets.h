// The widgets that show a platform dialog's controls, one kind each. A widget
// knows its control's window, reads the control's state from the platform
// whenever the platform says it changed (Sync), and sends what a person does
// through platform/dialog_input.h, never changing a state of its own.
//
// Thread: FLTK's.
#pragma once

#include <memory>
#include <string>

#include "host/desktop/fltk.h"
#include "platform/dialog.h"

#define Window QuelvarX11Window
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#undef Window

namespace host::desktop {

class SyncedWidget {
 public:
  explicit SyncedWidget(HWND hwnd) : hwnd_(hwnd) {}
  virtual ~SyncedWidget() = default;
  virtual Fl_Widget* widget() = 0;
  // Takes the control's state from the platform: the common part (shown,
  // enabled) and the kind's own.
  void Sync();
  HWND hwnd() const { return hwnd_; }

 protected:
  virtual void SyncOwn() {}
  HWND hwnd_;
};

// Static text, drawn as the platform's static draws it: line by line, tabs
// at every eight average characters.
class StaticText : public Fl_Widget, public SyncedWidget {
 public:
  StaticText(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  void draw() override;

 protected:
  void SyncOwn() override;

 private:
  std::string text_;
};

// A static showing a bitmap of the platform.
class BitmapBox : public Fl_Widget, public SyncedWidget {
 public:
  BitmapBox(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  void draw() override;

 protected:
  void SyncOwn() override;

 private:
  const void* shown_ = nullptr;  // the bitmap the image was made from
  std::unique_ptr<Fl_RGB_Image> image_;
  std::unique_ptr<unsigned char[]> pixels_;
};

class PushButton : public Fl_Button, public SyncedWidget {
 public:
  PushButton(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }

 protected:
  void SyncOwn() override;

 private:
  std::string label_;
};

// An automatic check box with its text on the left of the box.
class LeftTextCheckBox : public Fl_Widget, public SyncedWidget {
 public:
  static constexpr int kBox = 13;
  LeftTextCheckBox(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  void draw() override;
  int handle(int event) override;

 protected:
  void SyncOwn() override;

 private:
  std::string label_;
  bool checked_ = false;
};

// A drop-down list; its height is the closed box's, the list opens below.
// Up and Down choose the entry above or below without opening it.
class ComboBox : public Fl_Choice, public SyncedWidget {
 public:
  ComboBox(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  int handle(int event) override;
  // The closed box's height: one line (a template gives the open list's).
  static int ClosedHeight();

 protected:
  void SyncOwn() override;
};

// A letter typed in a list box or a drop-down list picks the next row that
// begins with it.
class ListBox : public Fl_Hold_Browser, public SyncedWidget {
 public:
  ListBox(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  int handle(int event) override;

 protected:
  void SyncOwn() override;
};

// Single-line, masked or multi-line edit boxes: the person's editing is
// FLTK's; each change is offered to the platform, which takes it or not.
template <typename Input>
class EditBox : public Input, public SyncedWidget {
 public:
  EditBox(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  int handle(int event) override;

 protected:
  void SyncOwn() override;
};
using SingleLineEdit = EditBox<Fl_Input>;
using MaskedEdit = EditBox<Fl_Secret_Input>;

// The text a multi-line box edits; a base of its own so that it is made
// before the editor that shows it and freed after it.
struct EditedText {
  Fl_Text_Buffer text;
};

// A multi-line box: its lines wrap at its edge, a word longer than the line
// broken there, as the platform's box wraps one without horizontal
// scrolling (FLTK's multi-line input wraps only at blanks). Enter starts a
// new line; Tab moves on, as in the other boxes. Each change is offered to
// the platform, which takes it or not.
class MultiLineEdit : private EditedText, public Fl_Text_Editor, public SyncedWidget {
 public:
  MultiLineEdit(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  int handle(int event) override;

 protected:
  void SyncOwn() override;

 private:
  static void Changed(int pos, int inserted, int deleted, int restyled, const char* text,
                      void* self);
  bool syncing_ = false;  // the change is the platform's own text shown again
};

// The tabs along the top and the frame of the display area below them. The
// pages are not its children: they are the dialog's, laid over it.
class TabStrip : public Fl_Widget, public SyncedWidget {
 public:
  TabStrip(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  void draw() override;
  int handle(int event) override;
  static int HeaderHeight();
  // The width of the header of a tab with text.
  static int HeaderWidth(const std::string& text);
  // How far in from the strip's left the first header starts; the others
  // follow it side by side.
  static constexpr int kHeadersInset = 2;

 protected:
  void SyncOwn() override;

 private:
  static constexpr int kTabPadding = 6;
  // The tab under x, or -1.
  int TabAt(int x) const;
  int TabWidth(int index) const;
};

// A page: a child dialog, a group over the frame.
class PageGroup : public Fl_Group, public SyncedWidget {
 public:
  PageGroup(HWND hwnd, int x, int y, int w, int h);
  Fl_Widget* widget() override { return this; }
  int handle(int event) override;
};

// The window of a modal dialog: its close box is Cancel, Escape and Enter
// act through the dialog's Cancel and OK, Ctrl+Tab and Ctrl+Shift+Tab (or
// Ctrl+Page Down and Up) choose the next and the previous tab.
class DialogWindow : public Fl_Double_Window, public SyncedWidget {
 public:
  DialogWindow(HWND hwnd, int w, int h, const char* caption);
  Fl_Widget* widget() override { return this; }
  int handle(int event) override;

 private:
  std::string caption_;
};

}  // namespace host::desktop
