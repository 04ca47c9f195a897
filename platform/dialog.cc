#include "platform/dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/dialog_internal.h"
#include "platform/message_loop.h"
#include "platform/window.h"

namespace platform {
namespace internal {

Registry& State() {
  static Registry* registry = new Registry;  // never destroyed: windows outlive statics
  return *registry;
}

// The registry owns the node, so the pointer is good only until that window is destroyed. An
// unknown handle gives null, which is also how walks up the parents come to an end.
DialogNode* Find(HWND window) {
  auto& nodes = State().nodes;
  const auto it = nodes.find(window);
  return it == nodes.end() ? nullptr : it->second.get();
}

void NotifyChanged(HWND window) {
  if (DialogView* view = State().view) view->WindowChanged(window);
}

// Climbs from window to the first dialog that takes keys for itself. A control on a DS_CONTROL
// page resolves to the dialog holding the page; a dialog with no parent answers for itself even
// with that style. Owners are not followed.
HWND KeyDialog(HWND window) {
  for (DialogNode* node = Find(window); node != nullptr; node = Find(node->parent)) {
    if (node->is_dialog && (node->parent == nullptr || (node->style & DS_CONTROL) == 0)) {
      return node->hwnd;
    }
  }
  return nullptr;
}

// The message is sent, not posted, so the parent's procedure runs before this returns and may
// destroy the control; look the node up again before using it afterwards.
void NotifyParent(const DialogNode& control, UINT code) {
  SendMessage(control.parent, WM_COMMAND, MakeCommandParam(control.id, code),
              reinterpret_cast<LPARAM>(control.hwnd));
}

namespace {

// What the dialog procedure leaves to the dialog manager.
LRESULT DefaultDialogAction(DialogNode& node, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CLOSE:  // the close box is Cancel
      SendMessage(node.hwnd, WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(GetDlgItem(node.hwnd, IDCANCEL)));
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return ControlProc(node.hwnd, msg, wparam, lparam);
    default: return 0;
  }
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  DialogNode* node = Find(hwnd);
  if (node == nullptr) return 0;
  // A nonzero answer is final and becomes the message's result; zero, or having no procedure,
  // leaves the message to the default action.
  const INT_PTR handled = node->proc != nullptr ? node->proc(hwnd, msg, wparam, lparam) : 0;
  if (handled != 0) return handled;
  node = Find(hwnd);  // the procedure may have ended things
  return node != nullptr ? DefaultDialogAction(*node, msg, wparam, lparam) : 0;
}

// The node lives on the heap, so the reference stays good while more nodes are added, which Build
// relies on. The handle must be new: for one already present, emplace would discard this node and
// the reference would dangle.
DialogNode& AddNode(HWND hwnd) {
  auto node = std::make_unique<DialogNode>();
  node->hwnd = hwnd;
  DialogNode& result = *node;
  State().nodes.emplace(hwnd, std::move(node));
  return result;
}

void Destroy(HWND hwnd) {
  DialogNode* node = Find(hwnd);
  if (node == nullptr) return;
  // Sent before anything is taken apart, so the procedure can still read its controls.
  if (node->is_dialog) SendMessage(hwnd, WM_DESTROY, 0, 0);
  // Copied because a child's own WM_DESTROY handler may call DestroyDialog on a sibling, which
  // edits the holder's list during the loop.
  const std::vector<HWND> children = Find(hwnd) != nullptr ? node->children : std::vector<HWND>{};
  for (HWND child : children) Destroy(child);
  Registry& state = State();
  if (state.focus == hwnd) state.focus = nullptr;
  if (state.foreground == hwnd) state.foreground = nullptr;
  state.nodes.erase(hwnd);
  DestroyWindow(hwnd);
}

// A dialog and its controls from tmpl, not yet initialised; null when a
// control's class is not registered.
HWND Build(const DialogTemplate& tmpl, HWND parent, HWND owner, DLGPROC proc) {
  // Checked before any window is made, so this failure has nothing to undo.
  if (!State().tab_class &&
      std::any_of(tmpl.controls.begin(), tmpl.controls.end(),
                  [](const ControlTemplate& c) { return c.kind == ControlKind::kTab; })) {
    return nullptr;
  }
  HWND hwnd = CreateWindow(DialogWindowProc);
  if (hwnd == nullptr) return nullptr;
  DialogNode& dialog = AddNode(hwnd);
  dialog.is_dialog = true;
  dialog.parent = parent;
  dialog.owner = owner;
  dialog.style = tmpl.style;
  dialog.rect = DialogUnitsToPixels(tmpl.x, tmpl.y, tmpl.cx, tmpl.cy);
  dialog.text = tmpl.caption;
  dialog.proc = proc;
  // Only the address is kept, so the template must outlive the dialog.
  dialog.dialog_template = &tmpl;
  for (const ControlTemplate& c : tmpl.controls) {
    HWND control = CreateWindow(ControlProc);
    if (control == nullptr) {
      // The controls made so far are already listed as children and go with the dialog. Its
      // procedure gets WM_DESTROY here without having seen WM_INITDIALOG.
      Destroy(hwnd);
      return nullptr;
    }
    DialogNode& node = AddNode(control);
    node.parent = hwnd;
    node.id = c.id;
    node.kind = c.kind;
    node.style = c.style | WS_CHILD;
    node.rect = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    node.text = c.text;
    InitialiseControl(node);
    dialog.children.push_back(control);
  }
  // Joined to its parent last, so a failed build leaves no dead handle in the parent's list.
  if (parent != nullptr) {
    if (DialogNode* holder = Find(parent)) holder->children.push_back(hwnd);
  }
  return hwnd;
}

// Tells standard error why the dialog closes, then asks for Cancel; ending it is still up to the
// dialog's procedure.
void RunHeadlessDefault(HWND dialog) {
  const std::string line = GetWindowText(dialog) + ": no display, closed as cancelled\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  SendMessage(dialog, WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

}  // namespace
}  // namespace internal

using internal::DialogNode;
using internal::Find;
using internal::NotifyChanged;
using internal::State;

void SetDialogBaseUnits(double char_width, double char_height) {
  // A size of zero or less is ignored and the previous units stay. Existing dialogs keep their
  // pixels, because the conversion happens in Build.
  if (char_width <= 0 || char_height <= 0) return;
  State().base_x = char_width;
  State().base_y = char_height;
}

void GetDialogBaseUnits(double* char_width, double* char_height) {
  if (char_width != nullptr) *char_width = State().base_x;
  if (char_height != nullptr) *char_height = State().base_y;
}

Rect DialogUnitsToPixels(int x, int y, int cx, int cy) {
  const double bx = State().base_x, by = State().base_y;
  // Rounded to the nearest pixel, so a row of controls does not drift.
  auto scale = [](int units, double base, int per) {
    return static_cast<int>(std::lround(units * base / per));
  };
  Rect r;
  // With units of 6 x 13, x = 7 gives 10.5 and rounds to 11, and cx = 50 gives 75, so right is 86.
  // Width is rounded on its own and then added, so controls of equal cx are equally wide wherever
  // they stand.
  r.left = scale(x, bx, 4);
  r.top = scale(y, by, 8);
  r.right = r.left + scale(cx, bx, 4);
  r.bottom = r.top + scale(cy, by, 8);
  return r;
}

bool InitCommonControlsEx(std::uint32_t classes) {
  if (classes & ICC_TAB_CLASSES) State().tab_class = true;
  return true;
}

INT_PTR DialogBoxParam(const void* module, int template_id, HWND owner, DLGPROC proc,
                       LPARAM param) {
  MessageLoop* loop = MessageLoop::Current();
  const DialogTemplate* tmpl = FindDialogTemplate(module, template_id);
  if (loop == nullptr || tmpl == nullptr) return -1;
  HWND dialog = internal::Build(*tmpl, nullptr, owner, proc);
  if (dialog == nullptr) return -1;
  internal::Registry& state = State();
  Find(dialog)->modal = true;
  Find(dialog)->style &= ~WS_VISIBLE;  // shown once initialised
  // Listed before WM_INITDIALOG, so a dialog opened from that handler comes after this one and the
  // order stays outermost first.
  state.modal.push_back(dialog);
  SendMessage(dialog, WM_INITDIALOG, 0, param);
  DialogNode* node = Find(dialog);
  // The procedure may call EndDialog during WM_INITDIALOG. The dialog is then neither shown nor
  // run, though ModalEnded below is still called.
  if (node != nullptr && !node->ended) {
    node->style |= WS_VISIBLE;
    state.foreground = dialog;
    if (state.view != nullptr) state.view->ModalStarted(dialog);
    if (state.driver) {
      // The task carries its own copy, so replacing the driver later does not affect this dialog.
      // Posting it makes it run inside the nested run, by which time the dialog may have ended,
      // hence the check.
      DialogDriver driver = state.driver;
      loop->PostTask([dialog, driver] {
        const DialogNode* n = Find(dialog);
        if (n != nullptr && !n->ended) driver(dialog);
      });
    } else if (state.view == nullptr) {
      loop->PostTask([dialog] {
        const DialogNode* n = Find(dialog);
        if (n != nullptr && !n->ended) internal::RunHeadlessDefault(dialog);
      });
    }
    loop->RunUntil([dialog] {
      const DialogNode* n = Find(dialog);
      return n == nullptr || n->ended;
    });
  }
  node = Find(dialog);
  // The run ended without EndDialog: the loop was told to quit. The dialog
  // ends as Cancel first, so its own procedure lets go of what it holds, and
  // the quit goes on to the run this one is nested in.
  const bool quitting = node != nullptr && !node->ended;
  if (quitting) {
    SendMessage(dialog, WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    // A procedure that ignores Cancel must not hold up the quit, so the dialog is ended for it.
    if (Find(dialog) != nullptr && !Find(dialog)->ended) EndDialog(dialog, IDCANCEL);
    node = Find(dialog);
  }
  // Read now because Destroy frees the node; -1 stands in when the node has already gone.
  const INT_PTR result = node != nullptr ? node->result : -1;
  // Taken off the list before the view is told, so ModalDialogs no longer names it, while its node
  // still exists for the view to read.
  std::erase(state.modal, dialog);
  if (node != nullptr && state.view != nullptr) state.view->ModalEnded(dialog);
  internal::Destroy(dialog);
  if (quitting) loop->Quit();
  return result;
}

HWND CreateDialogParam(const void* module, int template_id, HWND parent, DLGPROC proc,
                       LPARAM param) {
  const DialogTemplate* tmpl = FindDialogTemplate(module, template_id);
  // A parent that is given but unknown is refused; a null parent makes a standalone dialog.
  if (tmpl == nullptr || (parent != nullptr && Find(parent) == nullptr)) return nullptr;
  HWND dialog = internal::Build(*tmpl, parent, nullptr, proc);
  if (dialog == nullptr) return nullptr;
  SendMessage(dialog, WM_INITDIALOG, 0, param);
  // The view hears of the page after initialisation, so it reads the finished state.
  if (parent != nullptr) NotifyChanged(parent);
  return dialog;
}

void DestroyDialog(HWND dialog) {
  const DialogNode* node = Find(dialog);
  // Controls are refused, and so are modal dialogs, whose nested run still needs the node.
  if (node == nullptr || !node->is_dialog || node->modal) return;
  if (DialogNode* holder = Find(node->parent)) std::erase(holder->children, dialog);
  internal::Destroy(dialog);
}

bool EndDialog(HWND dialog, INT_PTR result) {
  DialogNode* node = Find(dialog);
  // The first result stands: a second call finds the dialog ended and returns false.
  if (node == nullptr || !node->modal || node->ended) return false;
  node->ended = true;
  node->result = result;
  node->style &= ~WS_VISIBLE;
  // Wakes the loop so that the nested run tests its end condition again instead of waiting for
  // other work.
  if (MessageLoop* loop = MessageLoop::Current()) loop->Wake();
  return true;
}

HWND GetDlgItem(HWND dialog, int id) {
  const DialogNode* node = Find(dialog);
  if (node == nullptr) return nullptr;
  // Searches direct children and skips dialogs, so a control on a page must be asked for through
  // the page's handle. When ids repeat, the first in the list wins.
  for (HWND child : node->children) {
    const DialogNode* c = Find(child);
    if (c != nullptr && !c->is_dialog && c->id == id) return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  const DialogNode* node = Find(control);
  return node != nullptr ? node->id : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam) {
  return SendMessage(GetDlgItem(dialog, id), msg, wparam, lparam);
}

bool SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr && SetWindowText(control, text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  return static_cast<int>(SendDlgItemMessage(dialog, id, WM_GETTEXT, static_cast<WPARAM>(size),
                                             reinterpret_cast<LPARAM>(buffer)));
}

unsigned GetDlgItemInt(HWND dialog, int id, bool* translated) {
  // Cleared first, so each early return below already reports failure.
  if (translated != nullptr) *translated = false;
  const std::string text = GetWindowText(GetDlgItem(dialog, id));
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos || text[i] < '0' || text[i] > '9') return 0;
  unsigned long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Tested after every digit, so the 64-bit value cannot wrap however long the text is.
    // "4294967296" passes nine digits and fails on the tenth.
    if (value > 0xFFFFFFFFull) return 0;
  }
  // Blanks may surround the number, but nothing else may follow it: " 80 " reads as 80, while
  // "12a" stops at 'a' and is refused.
  if (text.find_first_not_of(' ', i) != std::string::npos) return 0;
  if (translated != nullptr) *translated = true;
  return static_cast<unsigned>(value);
}

bool CheckDlgButton(HWND dialog, int id, WPARAM check) {
  HWND button = GetDlgItem(dialog, id);
  if (button == nullptr) return false;
  SendMessage(button, BM_SETCHECK, check, 0);
  return true;
}

WPARAM IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<WPARAM>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

std::vector<HWND> ModalDialogs() { return State().modal; }

void CancelModalDialogs() {
  // A copy, since a Cancel handler may open another dialog and change the list during the loop.
  // Going backwards reaches the innermost first; each leaves the list later, when its own nested
  // run returns.
  const std::vector<HWND> running = State().modal;
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    const DialogNode* node = Find(*it);
    if (node == nullptr || node->ended) continue;
    SendMessage(*it, WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(*it, IDCANCEL)));
  }
}

// Handing back the old view lets a caller restore it. Dialogs already running are not announced to
// the new one.
DialogView* SetDialogView(DialogView* view) { return std::exchange(State().view, view); }

DialogDriver SetDialogDriver(DialogDriver driver) {
  return std::exchange(State().driver, std::move(driver));
}

}  // namespace platform
