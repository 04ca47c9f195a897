// Dialogs: windows built from a template, whose controls keep all their
// state here in the platform, so a dialog runs, is driven and is checked with
// no display at all. What shows a dialog is pluggable (DialogView); what a
// person does to it comes in through platform/dialog_input.h, from a view's
// clicks and keys or from a test's driver.
//
// Thread: a dialog and its controls belong to the thread that created them
// (the one with the MessageLoop); none of this may be called from another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_messages.h"
#include "platform/dialog_template.h"
#include "platform/resource.h"
#include "platform/types.h"

namespace platform {

// A rectangle in pixels of the parent's client area (a top-level dialog's:
// of the screen).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// The pixels of the dialog font's average character width and of its height.
// Dialog units are converted with these when a dialog is created: x units are
// quarters of the width, y units eighths of the height, rounded to the
// nearest pixel. A view sets them from the font it measured (unrounded, so a
// text keeps the room its template gave it); until then they are 6 x 13.
void SetDialogBaseUnits(double char_width, double char_height);
void GetDialogBaseUnits(double* char_width, double* char_height);
// The rectangle of dialog units x, y, cx, cy in pixels.
Rect DialogUnitsToPixels(int x, int y, int cx, int cy);

// Registers common-control classes (ICC_TAB_CLASSES); a template with a tab
// control cannot be created before. Returns true.
bool InitCommonControlsEx(std::uint32_t classes);

// Runs dialog template_id of module modally: creates it owned by owner,
// sends WM_INITDIALOG with param, shows it and runs the thread's message loop
// nested until EndDialog, so posted messages, sockets and timers keep being
// served. Then destroys it (and its child dialogs) and returns EndDialog's
// result; -1 when the template is missing, a control cannot be made, or the
// thread has no MessageLoop.
// When the loop is told to quit while the dialog runs, the dialog is sent
// IDCANCEL (as Escape would) and ended, and the quit passes on to the run
// this one is nested in, so a quit is never lost in a dialog.
// With a driver installed, the driver is called from inside the run (see
// SetDialogDriver). With neither a driver nor a view nobody could answer the
// dialog: it writes "caption: no display, closed as cancelled" to standard
// error and is sent IDCANCEL, as Escape would.
INT_PTR DialogBoxParam(const void* module, int template_id, HWND owner, DLGPROC proc, LPARAM param);

// Creates dialog template_id of module as a child of parent (a page inside a
// dialog; give it DS_CONTROL so its keys go to the dialog that holds it) and
// sends WM_INITDIALOG with param. Visible when the template says WS_VISIBLE.
// A child lives until the dialog holding it is destroyed. With a null parent
// the dialog stands alone (modeless) until DestroyDialog. Null on failure.
HWND CreateDialogParam(const void* module, int template_id, HWND parent, DLGPROC proc,
                       LPARAM param);
// Destroys a modeless dialog and everything it holds (WM_DESTROY to each
// dialog first). A modal dialog is ended with EndDialog instead.
void DestroyDialog(HWND dialog);

// Ends a modal dialog with result once the current message returns. False
// for a window that is not a modal dialog still running.
bool EndDialog(HWND dialog, INT_PTR result);

// Controls of a dialog, by id; null when there is none.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam);
bool SetDlgItemText(HWND dialog, int id, const char* text);
// At most size - 1 bytes and a terminator; returns the bytes copied.
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
// The control's text read as an unsigned decimal number; 0 and *translated
// false when it holds none (an empty box included) or one too large.
unsigned GetDlgItemInt(HWND dialog, int id, bool* translated);
bool CheckDlgButton(HWND dialog, int id, WPARAM check);
WPARAM IsDlgButtonChecked(HWND dialog, int id);

// Texts of dialogs (their captions) and controls.
bool SetWindowText(HWND window, const char* text);
std::string GetWindowText(HWND window);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
// Shows or hides the window; returns whether it was visible before.
bool ShowWindow(HWND window, int command);
// True when the window and every window that holds it are shown.
bool IsWindowVisible(HWND window);
// A disabled control takes no clicks or keys.
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);

constexpr HWND HWND_TOP = nullptr;
constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOZORDER = 0x0004;
// Moves and sizes the window in pixels of its parent's client area and, with
// HWND_TOP and without SWP_NOZORDER, puts it above its siblings.
bool SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, unsigned flags);
Rect GetWindowRect(HWND window);

HWND GetParent(HWND window);
// The windows a dialog holds, bottom of the z order first.
std::vector<HWND> GetChildren(HWND window);
bool IsDialogWindow(HWND window);
// The kind of a control (a dialog answers kStatic; check IsDialogWindow).
ControlKind GetControlKind(HWND control);
// The rows of a combo box or list box, or the texts of a tab control's tabs,
// in order; empty for any other window. For views and tests.
std::vector<std::string> GetControlEntries(HWND control);
// Styles from the template, as changed since (EM_SETREADONLY, visibility).
std::uint32_t GetWindowStyle(HWND window);
// The template a dialog was made from; null for a control.
const DialogTemplate* GetDialogTemplate(HWND dialog);

// The control that takes keys; a view sets it as a person moves about.
HWND SetFocus(HWND control);
HWND GetFocus();
// Asks to bring a top-level dialog in front of the others (a view raises
// it). Returns false for a window that is not one.
bool SetForegroundWindow(HWND dialog);
HWND GetForegroundWindow();

// The modal dialogs now running, outermost first.
std::vector<HWND> ModalDialogs();
// Sends every running modal dialog IDCANCEL, innermost first, as a person's
// Escape would; each ends by its own procedure's Cancel. Used before a quit,
// so nothing is freed under an open dialog.
void CancelModalDialogs();

// Draws dialogs and turns a person's clicks and keys into the calls of
// platform/dialog_input.h. Called on the dialogs' thread.
class DialogView {
 public:
  virtual ~DialogView() = default;
  // A modal dialog is about to run; its controls and pages hold their first
  // state. Show it (the nested run follows once this returns).
  virtual void ModalStarted(HWND dialog) = 0;
  // The modal dialog has ended and is destroyed once this returns.
  virtual void ModalEnded(HWND dialog) = 0;
  // Something a person sees in window changed: text, entries, selection,
  // check, image, visibility, place, z order, style.
  virtual void WindowChanged(HWND window) = 0;
  virtual void BringToFront(HWND dialog) = 0;
};

// Installs view (null: headless) and returns the previous one. Not owned.
DialogView* SetDialogView(DialogView* view);

// Acts on a modal dialog as a person would. It is called once for every
// modal dialog that starts, from a task posted on the dialog's loop, so it
// runs inside the dialog's nested run; it may start nested runs of its own.
using DialogDriver = std::function<void(HWND dialog)>;
// Installs driver (empty: none) and returns the previous one.
DialogDriver SetDialogDriver(DialogDriver driver);

}  // namespace platform
