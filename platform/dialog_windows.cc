// Windows of dialogs: texts, showing, enabling, places, the z order, focus.
#include <algorithm>

#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/window.h"

namespace platform {

using internal::DialogNode;
using internal::Find;
using internal::NotifyChanged;
using internal::State;

bool SetWindowText(HWND window, const char* text) {
  if (Find(window) == nullptr) return false;
  // The text travels as a WM_SETTEXT message instead of being stored here, and the result only
  // says that the window exists, not how the message was handled.
  SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
  return true;
}

std::string GetWindowText(HWND window) {
  const DialogNode* node = Find(window);
  return node != nullptr ? node->text : std::string();
}

// Returns whether the window's own visible bit was set before the call, not success, so false
// means either hidden until now or unknown.
bool ShowWindow(HWND window, int command) {
  DialogNode* node = Find(window);
  if (node == nullptr) return false;
  const bool was = (node->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    node->style &= ~WS_VISIBLE;
  } else {
    node->style |= WS_VISIBLE;
  }
  if (was != ((node->style & WS_VISIBLE) != 0)) NotifyChanged(window);
  return was;
}

// A window counts as visible only if it and each ancestor have WS_VISIBLE, so a control on a
// hidden page reports false though its own bit is set.
bool IsWindowVisible(HWND window) {
  const DialogNode* node = Find(window);
  if (node == nullptr) return false;
  for (; node != nullptr; node = Find(node->parent)) {
    if ((node->style & WS_VISIBLE) == 0) return false;
  }
  return true;
}

bool EnableWindow(HWND window, bool enable) {
  DialogNode* node = Find(window);
  if (node == nullptr) return false;
  const bool was_disabled = !node->enabled;
  node->enabled = enable;
  // Equal values mean a real change: a disabled window (true) being enabled (true), or an enabled
  // one (false) being disabled (false).
  if (was_disabled == enable) NotifyChanged(window);
  return was_disabled;
}

bool IsWindowEnabled(HWND window) {
  for (const DialogNode* node = Find(window); node != nullptr; node = Find(node->parent)) {
    if (!node->enabled) return false;
  }
  // An unknown window never enters the loop, so it is looked up again here to answer false.
  return Find(window) != nullptr;
}

bool SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, unsigned flags) {
  DialogNode* node = Find(window);
  if (node == nullptr) return false;
  if ((flags & SWP_NOMOVE) == 0) {
    // The rectangle holds edges, so the size is taken before they move: {10, 10, 50, 30} moved to
    // (100, 5) becomes {100, 5, 140, 25}.
    const int w = node->rect.width(), h = node->rect.height();
    node->rect = {x, y, x + w, y + h};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    // Measured from the left and top already moved above, so one call can both move and resize.
    node->rect.right = node->rect.left + cx;
    node->rect.bottom = node->rect.top + cy;
  }
  if ((flags & SWP_NOZORDER) == 0 && insert_after == HWND_TOP) {
    if (DialogNode* parent = Find(node->parent)) {
      // The back of the parent's child list is the top of the z order; erasing first keeps the
      // window listed once.
      std::erase(parent->children, window);
      parent->children.push_back(window);
    }
  }
  NotifyChanged(window);
  return true;
}

Rect GetWindowRect(HWND window) {
  const DialogNode* node = Find(window);
  return node != nullptr ? node->rect : Rect{};
}

HWND GetParent(HWND window) {
  const DialogNode* node = Find(window);
  return node != nullptr ? node->parent : nullptr;
}

std::vector<HWND> GetChildren(HWND window) {
  const DialogNode* node = Find(window);
  return node != nullptr ? node->children : std::vector<HWND>{};
}

bool IsDialogWindow(HWND window) {
  const DialogNode* node = Find(window);
  return node != nullptr && node->is_dialog;
}

// An unknown control also yields kStatic, so this cannot tell whether a control exists.
ControlKind GetControlKind(HWND control) {
  const DialogNode* node = Find(control);
  return node != nullptr ? node->kind : ControlKind::kStatic;
}

std::vector<std::string> GetControlEntries(HWND control) {
  const DialogNode* node = Find(control);
  return node != nullptr && !node->is_dialog ? node->entries : std::vector<std::string>{};
}

std::uint32_t GetWindowStyle(HWND window) {
  const DialogNode* node = Find(window);
  return node != nullptr ? node->style : 0;
}

const DialogTemplate* GetDialogTemplate(HWND dialog) {
  const DialogNode* node = Find(dialog);
  return node != nullptr ? node->dialog_template : nullptr;
}

// An unknown control leaves the focus where it was; the previous holder is returned either way.
HWND SetFocus(HWND control) {
  HWND previous = State().focus;
  if (Find(control) != nullptr) State().focus = control;
  return previous;
}

HWND GetFocus() { return State().focus; }

bool SetForegroundWindow(HWND dialog) {
  const DialogNode* node = Find(dialog);
  // Only a dialog without a parent can come to the foreground; child pages and controls are
  // refused.
  if (node == nullptr || !node->is_dialog || node->parent != nullptr) return false;
  State().foreground = dialog;
  if (DialogView* view = State().view) view->BringToFront(dialog);
  return true;
}

HWND GetForegroundWindow() { return State().foreground; }

}  // namespace platform
