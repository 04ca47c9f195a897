/*
 * Turns a person's clicks, keys and typing into control state changes and the messages a dialog
 * expects. A call finds the live node by its handle, turns away what the person could not reach,
 * changes the node or asks the control to, and sends the notification before it returns. Dialog
 * procedures run inside these sends and may change or destroy the control, so code that goes on
 * afterwards finds the node again by handle. PressKey sits on top: it ends in Type, in SelectTab
 * or in a WM_COMMAND to the top-level dialog.
 */
#include "platform/dialog_input.h"

#include <string>

#include "platform/dialog_internal.h"
#include "platform/text.h"
#include "platform/window.h"

namespace platform::input {
namespace {

using internal::DialogNode;
using internal::Find;

// The control when a person can reach it and it is of kind.
DialogNode* Reachable(HWND window, ControlKind kind) {
  DialogNode* node = Find(window);
  if (node == nullptr || node->is_dialog || node->kind != kind) return nullptr;
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return nullptr;
  return node;
}

// Both styles are needed: a multi-line box without ES_WANTRETURN refuses a line feed and leaves
// Enter to the dialog's OK.
bool IsMultiLineForEnter(const DialogNode& edit) {
  return (edit.style & ES_MULTILINE) && (edit.style & ES_WANTRETURN);
}

// Whether the box takes text as a person's entry.
bool Accepts(const DialogNode& edit, std::string_view text) {
  if (edit.style & ES_READONLY) return false;
  // The text is the whole content the box would hold, not the added part. With limit 6, "start"
  // plus "a" passes at 6 and one more letter fails at 7; a line break counts as two.
  if (text.size() > edit.limit) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((edit.style & ES_NUMBER) && (c < '0' || c > '9')) return false;
    if ((c == '\r' || c == '\n') && !IsMultiLineForEnter(edit)) return false;
  }
  return true;
}

// The handle is copied first because edit may be gone once the view or the parent has been told.
// Callers must not use their node after this returns.
void TakeUserText(DialogNode& edit, std::string text) {
  const HWND hwnd = edit.hwnd;
  edit.text = std::move(text);
  edit.modified = true;
  internal::NotifyChanged(hwnd);
  if (DialogNode* still = Find(hwnd)) internal::NotifyParent(*still, EN_CHANGE);
}

// The first tab control a person can reach in dialog or a dialog inside it,
// in the order of the children, or null.
HWND FirstReachableTab(HWND dialog) {
  const DialogNode* node = Find(dialog);
  if (node == nullptr) return nullptr;
  for (HWND child : node->children) {
    if (Reachable(child, ControlKind::kTab) != nullptr) return child;
    // Goes into visible inner dialogs before later children, so a tab control on a shown page can
    // come first.
    const DialogNode* inner = Find(child);
    if (inner != nullptr && inner->is_dialog && IsWindowVisible(child)) {
      if (HWND tab = FirstReachableTab(child)) return tab;
    }
  }
  return nullptr;
}

void SendCommand(HWND dialog, int id) {
  // Without such a button the lParam is null, and the dialog still gets the command.
  SendMessage(dialog, WM_COMMAND, MakeCommandParam(id, BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

bool Click(HWND button) {
  DialogNode* node = Reachable(button, ControlKind::kButton);
  if (node == nullptr) return false;
  SetFocus(button);
  internal::ClickButton(*node);
  return true;
}

bool SelectTab(HWND tab, int index) {
  DialogNode* node = Reachable(tab, ControlKind::kTab);
  if (node == nullptr || index < 0 || index >= static_cast<int>(node->entries.size())) return false;
  if (node->selection == index) return true;
  // Stored before the notification, so a handler that asks for the selection gets the new tab.
  node->selection = index;
  internal::NotifyChanged(tab);
  // The record lives on this stack frame, so the handler may use it only during the send.
  NMHDR header{tab, static_cast<std::uintptr_t>(node->id), TCN_SELCHANGE};
  SendMessage(node->parent, WM_NOTIFY, static_cast<WPARAM>(node->id),
              reinterpret_cast<LPARAM>(&header));
  return true;
}

bool PickEntry(HWND control, int index) {
  DialogNode* node = Reachable(control, ControlKind::kListBox);
  if (node == nullptr) node = Reachable(control, ControlKind::kComboBox);
  if (node == nullptr || index < 0 || index >= static_cast<int>(node->entries.size())) return false;
  SetFocus(control);
  const bool combo = node->kind == ControlKind::kComboBox;
  // Closing comes first, so the dialog hears CBN_CLOSEUP before CBN_SELCHANGE. Its handler may
  // destroy the control, hence the new lookup.
  if (combo && node->dropped) SendMessage(control, CB_SHOWDROPDOWN, 0, 0);
  node = Find(control);
  if (node == nullptr) return true;
  // Unlike SelectTab, picking the row already selected notifies again.
  node->selection = index;
  internal::NotifyChanged(control);
  if (combo) {
    internal::NotifyParent(*node, CBN_SELCHANGE);
  } else if (node->style & LBS_NOTIFY) {
    internal::NotifyParent(*node, LBN_SELCHANGE);
  }
  return true;
}

bool PickEntry(HWND control, std::string_view text) {
  const DialogNode* node = Find(control);
  if (node == nullptr) return false;
  for (std::size_t i = 0; i < node->entries.size(); ++i) {
    if (node->entries[i] == text) return PickEntry(control, static_cast<int>(i));
  }
  return false;
}

bool DropDown(HWND combo, bool open) {
  if (Reachable(combo, ControlKind::kComboBox) == nullptr) return false;
  SendMessage(combo, CB_SHOWDROPDOWN, open ? 1 : 0, 0);
  return true;
}

bool Type(HWND edit, std::string_view chars) {
  bool any = false;
  for (char c : chars) {
    // Checked anew for each character, since the EN_CHANGE handler of the last one may have
    // hidden, disabled or destroyed the box; typing then stops and reports whether anything went
    // in.
    DialogNode* node = Reachable(edit, ControlKind::kEdit);
    if (node == nullptr) return any;
    SetFocus(edit);
    std::string next = node->text;
    if (c == '\n') {
      next += "\r\n";
    } else {
      next += c;
    }
    if (!Accepts(*node, next)) continue;
    TakeUserText(*node, std::move(next));
    any = true;
  }
  return any;
}

bool ReplaceText(HWND edit, std::string_view text) {
  DialogNode* node = Reachable(edit, ControlKind::kEdit);
  if (node == nullptr || (node->style & ES_READONLY)) return false;
  SetFocus(edit);
  // The deletion is a change of its own with its own EN_CHANGE. The result of Type is not passed
  // on, so the call returns true even when the new text is refused and the box stays empty.
  if (!node->text.empty()) TakeUserText(*node, std::string());
  Type(edit, text);
  return true;
}

bool SetTextByUser(HWND edit, std::string_view text) {
  DialogNode* node = Reachable(edit, ControlKind::kEdit);
  if (node == nullptr || !Accepts(*node, text)) return false;
  // Unchanged text counts as taken but sets no modified mark and sends nothing.
  if (node->text == text) return true;
  TakeUserText(*node, std::string(text));
  return true;
}

bool PressKey(HWND window, Key key) {
  if (Find(window) == nullptr) return false;
  DialogNode* focus = Find(window);
  if (key == Key::kEnter && !focus->is_dialog && focus->kind == ControlKind::kEdit &&
      IsMultiLineForEnter(*focus)) {
    return Type(window, "\n");
  }
  HWND dialog = internal::KeyDialog(window);
  if (dialog == nullptr) return false;
  if (key == Key::kNextTab || key == Key::kPreviousTab) {
    const HWND tab = FirstReachableTab(dialog);
    const DialogNode* node = tab != nullptr ? Find(tab) : nullptr;
    if (node == nullptr || node->entries.empty()) return false;
    const int count = static_cast<int>(node->entries.size());
    // With no tab chosen, next starts from -1 and lands on 0, and previous starts from 0 and lands
    // on the last.
    const int chosen = node->selection < 0 ? (key == Key::kNextTab ? -1 : 0) : node->selection;
    // Adding count - 1 steps back without a negative operand, whose remainder would be negative in
    // C++: with three tabs, 0 goes to (0 + 2) % 3 = 2.
    return SelectTab(tab, (chosen + (key == Key::kNextTab ? 1 : count - 1)) % count);
  }
  const int id = key == Key::kEnter ? IDOK : IDCANCEL;
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr && !IsWindowEnabled(button)) return false;
  SendCommand(dialog, id);
  return true;
}

bool CloseBox(HWND dialog) {
  const DialogNode* node = Find(dialog);
  // Only a top-level dialog has no parent, so a page is refused here.
  if (node == nullptr || !node->is_dialog || node->parent != nullptr) return false;
  SendMessage(dialog, WM_CLOSE, 0, 0);
  return true;
}

}  // namespace platform::input
