// What a person does to a dialog: the one way clicks and keys reach it,
// whether they come from a desktop view or from a test's driver. Each call
// changes the control as the person's action would and sends the dialog the
// notification that action causes, so a test drives exactly the path a
// click takes.
//
// A person can reach only what is shown and enabled: every call returns
// false and does nothing for a control that is hidden (it or a dialog holding
// it), disabled, or of another kind.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace platform::input {

// A click on a push button (WM_COMMAND BN_CLICKED to its dialog) or a check
// box (an automatic one toggles first).
bool Click(HWND button);

// The person chooses tab index: the tab control selects it and its dialog
// gets WM_NOTIFY TCN_SELCHANGE. Choosing the selected tab does nothing.
bool SelectTab(HWND tab, int index);

// The person picks row index of a list box (LBN_SELCHANGE when it notifies)
// or of a combo box (its list closes, CBN_SELCHANGE).
bool PickEntry(HWND control, int index);
// The same for the first row that equals text; false when none does.
bool PickEntry(HWND control, std::string_view text);

// Opens or closes a combo box's drop-down list (CBN_DROPDOWN, CBN_CLOSEUP).
bool DropDown(HWND combo, bool open);

// The person types chars at the end of an edit box, one by one: a character
// the box refuses is dropped (any in a read-only box, a non-digit in a
// digits-only box, one past the limit), the others go in. A line feed starts
// a line ("\r\n") in a multi-line box that wants Enter, and is refused by any
// other. Each accepted character marks the box modified and sends EN_CHANGE.
// Returns false when no character went in.
bool Type(HWND edit, std::string_view chars);
// Selects all of the box's text and types text over it (an empty text just
// deletes). False when the box refuses the deletion (read-only).
bool ReplaceText(HWND edit, std::string_view text);
// A view's edit field changed to text as a whole: taken when the box would
// have taken it typed (read-only, digits, limit), with the modified mark and
// EN_CHANGE; false and nothing changed otherwise (the view shows the box's
// text again).
bool SetTextByUser(HWND edit, std::string_view text);

enum class Key { kEnter, kEscape, kNextTab, kPreviousTab };
// A key pressed while window (or a control inside it) has the focus. Enter in
// a multi-line box that wants it starts a line there; otherwise Enter is the
// dialog's OK (id 1) and Escape its Cancel (id 2), sent to the top-level
// dialog as the button's click would be; nothing when that button exists and
// is disabled. The tab keys (Ctrl+Tab and Ctrl+Shift+Tab, or Ctrl+Page Down
// and Ctrl+Page Up, on a desktop) choose the tab after or before the chosen
// one of the first tab control the person can reach in the top-level dialog,
// going round at either end, as SelectTab does; false when there is none.
bool PressKey(HWND window, Key key);

// The dialog's close box: WM_CLOSE, which a dialog's procedure leaves to the
// platform as Cancel (id 2).
bool CloseBox(HWND dialog);

}  // namespace platform::input
