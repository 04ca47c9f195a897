// The behaviour of each control kind: the messages a program sends it.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/dialog_internal.h"
#include "platform/text.h"

namespace platform::internal {
namespace {

// What an edit box takes when a program sets no limit.
constexpr std::size_t kDefaultEditLimit = 32767;

// The size counts the terminator, so a 7-byte buffer takes 6 characters of a longer text and the
// answer is 6. Size 0 must be turned away before the subtraction below, which would otherwise wrap
// to a huge count.
LRESULT CopyOut(std::string_view text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (out == nullptr || size == 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// Reads a null pointer as the empty string, so the callers can build a std::string from the result
// without a check of their own.
const char* TextParam(LPARAM lparam) {
  const char* text = reinterpret_cast<const char*>(lparam);
  return text != nullptr ? text : "";
}

// Each sort style is tested only together with its own kind, since a style bit has its meaning
// only within one kind of control.
bool Sorted(const DialogNode& node) {
  return (node.kind == ControlKind::kComboBox && (node.style & CBS_SORT)) ||
         (node.kind == ControlKind::kListBox && (node.style & LBS_SORT));
}

// Inserts a row where the sorted order puts it (after its equals), or at the
// end; keeps the selected row selected. Returns the row's index.
LRESULT AddEntry(DialogNode& node, const char* text) {
  std::size_t at = node.entries.size();
  if (Sorted(node)) {
    at = static_cast<std::size_t>(
        std::upper_bound(
            node.entries.begin(), node.entries.end(), std::string_view(text),
            [](std::string_view a, const std::string& b) { return CompareNoCase(a, b) < 0; }) -
        node.entries.begin());
  }
  node.entries.insert(node.entries.begin() + static_cast<std::ptrdiff_t>(at), text);
  // A row put at or above the selected one pushes it down by one. The comparison is made in int so
  // that -1, no selection, stays below every index; as an unsigned value it would count as the
  // largest.
  if (node.selection >= static_cast<int>(at)) ++node.selection;
  NotifyChanged(node.hwnd);
  return static_cast<LRESULT>(at);
}

// WPARAM is unsigned, so a -1 from the caller arrives as a huge number and fails this one
// comparison. An empty list has no valid index.
bool ValidIndex(const DialogNode& node, WPARAM index) { return index < node.entries.size(); }

// Returns the rows left, or err for an index out of range.
LRESULT DeleteEntry(DialogNode& node, WPARAM index, LRESULT err) {
  if (!ValidIndex(node, index)) return err;
  const int i = static_cast<int>(index);
  node.entries.erase(node.entries.begin() + i);
  // The selection stays with its row, not its number: with c selected in a, b, c, d (index 2),
  // deleting row 0 makes it 1. Deleting the selected row itself leaves none, and no neighbour
  // takes its place.
  if (node.selection == i) {
    node.selection = -1;
  } else if (node.selection > i) {
    --node.selection;
  }
  NotifyChanged(node.hwnd);
  return static_cast<LRESULT>(node.entries.size());
}

// Selects row index; out of range clears the selection and answers err.
LRESULT Select(DialogNode& node, WPARAM index, LRESULT err) {
  const bool valid = ValidIndex(node, index);
  // A bad index costs the earlier selection: with six rows, asking for 6 leaves -1. The change is
  // announced in either case.
  node.selection = valid ? static_cast<int>(index) : -1;
  NotifyChanged(node.hwnd);
  return valid ? static_cast<LRESULT>(index) : err;
}

// The message carries no buffer size, so the caller must ask for the length first and provide one
// byte more for the terminator. The answer leaves the terminator out, and on err nothing is
// written.
LRESULT EntryText(const DialogNode& node, WPARAM index, LPARAM buffer, LRESULT err) {
  if (!ValidIndex(node, index) || buffer == 0) return err;
  const std::string& text = node.entries[index];
  std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

// An empty row answers 0, so a caller has to compare with err to tell a bad index from a row
// without text.
LRESULT EntryLength(const DialogNode& node, WPARAM index, LRESULT err) {
  return ValidIndex(node, index) ? static_cast<LRESULT>(node.entries[index].size()) : err;
}

// The selection is cleared together with the rows, or it would point at a row that no longer
// exists.
void ResetEntries(DialogNode& node) {
  node.entries.clear();
  node.selection = -1;
  NotifyChanged(node.hwnd);
}

// Rows are handled by the helpers shared with ListMessage; passing CB_ERR gives each failure this
// control's own error code. Messages not listed answer 0.
LRESULT ComboMessage(DialogNode& node, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case CB_ADDSTRING: return AddEntry(node, TextParam(lparam));
    case CB_DELETESTRING: return DeleteEntry(node, wparam, CB_ERR);
    case CB_GETCOUNT: return static_cast<LRESULT>(node.entries.size());
    case CB_GETCURSEL: return node.selection >= 0 ? node.selection : CB_ERR;
    case CB_SETCURSEL: return Select(node, wparam, CB_ERR);
    case CB_GETLBTEXT: return EntryText(node, wparam, lparam, CB_ERR);
    case CB_GETLBTEXTLEN: return EntryLength(node, wparam, CB_ERR);
    case CB_RESETCONTENT: ResetEntries(node); return 0;
    case CB_GETDROPPEDSTATE: return node.dropped ? 1 : 0;
    case CB_SHOWDROPDOWN:
      // Only a real change is announced: showing a list that is already down sends the parent
      // nothing. The new state is stored first, so a parent that asks while handling the
      // notification gets the new answer.
      if (node.dropped != (wparam != 0)) {
        node.dropped = wparam != 0;
        NotifyChanged(node.hwnd);
        NotifyParent(node, node.dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
      }
      return 1;
    default: return 0;
  }
}

LRESULT ListMessage(DialogNode& node, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case LB_ADDSTRING: return AddEntry(node, TextParam(lparam));
    case LB_DELETESTRING: return DeleteEntry(node, wparam, LB_ERR);
    case LB_RESETCONTENT: ResetEntries(node); return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(node.entries.size());
    case LB_GETCURSEL: return node.selection >= 0 ? node.selection : LB_ERR;
    case LB_SETCURSEL:
      // -1 clears the selection and is not a failure.
      if (static_cast<LPARAM>(wparam) == -1) {
        // As an unsigned index -1 is out of range, so Select clears the selection; its error
        // answer is dropped in favour of 0.
        Select(node, wparam, LB_ERR);
        return 0;
      }
      return Select(node, wparam, LB_ERR);
    case LB_GETTEXT: return EntryText(node, wparam, lparam, LB_ERR);
    case LB_GETTEXTLEN: return EntryLength(node, wparam, LB_ERR);
    default: return 0;
  }
}

// The limit is only stored and reported here. WM_SETTEXT in ControlProc does not apply it, so a
// program can set a text longer than the limit.
LRESULT EditMessage(DialogNode& node, UINT msg, WPARAM wparam, LPARAM) {
  switch (msg) {
    case EM_LIMITTEXT:
      // Zero does not mean that nothing fits: it restores the default of 32767.
      node.limit = wparam == 0 ? kDefaultEditLimit : static_cast<std::size_t>(wparam);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(node.limit);
    case EM_SETREADONLY:
      if (wparam != 0) {
        // Read-only is kept as a style bit and has no field of its own, so it also shows in the
        // window's style.
        node.style |= ES_READONLY;
      } else {
        node.style &= ~ES_READONLY;
      }
      NotifyChanged(node.hwnd);
      return 1;
    case EM_GETMODIFY: return node.modified ? 1 : 0;
    case EM_SETMODIFY: node.modified = wparam != 0; return 0;
    default: return 0;
  }
}

// Tabs use the same entries and selection fields as list rows, but they go in where the caller
// asks and are never sorted, and a failure answers -1.
LRESULT TabMessage(DialogNode& node, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(node.entries.size());
    case TCM_INSERTITEM: {
      const TCITEM* item = reinterpret_cast<const TCITEM*>(lparam);
      if (item == nullptr) return -1;
      // An index past the end appends: asking for 99 with two tabs present inserts at 2, and 2 is
      // the answer.
      const std::size_t at = std::min(static_cast<std::size_t>(wparam), node.entries.size());
      // The text pointer counts only when the mask says it is set; otherwise the tab gets an empty
      // label.
      const char* text = (item->mask & TCIF_TEXT) && item->pszText != nullptr ? item->pszText : "";
      node.entries.insert(node.entries.begin() + static_cast<std::ptrdiff_t>(at), text);
      // The first tab is selected as it comes; a later one keeps the selection on its tab.
      if (node.selection < 0) {
        node.selection = 0;
      } else if (node.selection >= static_cast<int>(at)) {
        // With B alone and selected at 0, inserting A at 0 moves the selection to 1, which is
        // still B.
        ++node.selection;
      }
      NotifyChanged(node.hwnd);
      return static_cast<LRESULT>(at);
    }
    case TCM_GETCURSEL: return node.selection;
    case TCM_SETCURSEL: {
      // Unlike Select, a bad index leaves the current tab selected. On success the answer is the
      // tab selected before, not the new one.
      if (!ValidIndex(node, wparam)) return -1;
      const int previous = node.selection;
      node.selection = static_cast<int>(wparam);
      NotifyChanged(node.hwnd);
      return previous;
    }
    default: return 0;
  }
}

LRESULT ButtonMessage(DialogNode& node, UINT msg, WPARAM wparam, LPARAM) {
  switch (msg) {
    case BM_GETCHECK: return static_cast<LRESULT>(node.check);
    case BM_SETCHECK:
      // Setting the check sends the parent no BN_CLICKED; only BM_CLICK, by way of ClickButton,
      // does that.
      node.check = wparam;
      NotifyChanged(node.hwnd);
      return 0;
    case BM_CLICK: ClickButton(node); return 0;
    default: return 0;
  }
}

LRESULT StaticMessage(DialogNode& node, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (wparam != IMAGE_BITMAP) return 0;
  if (msg == STM_GETIMAGE) return reinterpret_cast<LRESULT>(node.image);
  if (msg != STM_SETIMAGE) return 0;
  // The old bitmap is handed back and not freed, so the caller decides what becomes of it. The
  // swap comes first so that the size below is taken from the new bitmap.
  HBITMAP previous = std::exchange(node.image, reinterpret_cast<HBITMAP>(lparam));
  // A bitmap static takes the size of its bitmap.
  if (const BitmapData* pixels = BitmapPixels(node.image);
      pixels != nullptr && (node.style & 0x1F) == SS_BITMAP) {
    // The top left corner stays put and only the far edges move; a bitmap 3 wide puts right at
    // left + 3.
    node.rect.right = node.rect.left + pixels->width;
    node.rect.bottom = node.rect.top + pixels->height;
  }
  NotifyChanged(node.hwnd);
  return reinterpret_cast<LRESULT>(previous);
}

}  // namespace

// Combo and list boxes and bitmap statics drop their text, so WM_GETTEXT answers an empty string
// for them until a program sets one. Other kinds keep theirs.
void InitialiseControl(DialogNode& node) {
  if (node.kind == ControlKind::kEdit) node.limit = kDefaultEditLimit;
  if (node.kind == ControlKind::kComboBox || node.kind == ControlKind::kListBox) node.text.clear();
  if (node.kind == ControlKind::kStatic && (node.style & 0x1F) == SS_BITMAP) node.text.clear();
}

void ClickButton(DialogNode& button) {
  if (button.kind != ControlKind::kButton) return;
  // The handle is copied because the node may be gone after a notification; from then on the
  // button is reached only by looking the handle up again.
  const HWND hwnd = button.hwnd;
  if ((button.style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
    // Any state other than checked becomes checked. The flip comes before BN_CLICKED, so a parent
    // reading the box in its handler sees the new state.
    button.check = button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    NotifyChanged(hwnd);
  }
  if (DialogNode* still = Find(hwnd)) NotifyParent(*still, BN_CLICKED);
}

// Text messages are answered here for every window, dialogs included; the rest go to the handler
// for the control's kind. An unknown handle answers 0.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  DialogNode* node = Find(hwnd);
  if (node == nullptr) return 0;
  switch (msg) {
    case WM_SETTEXT:
      node->text = TextParam(lparam);
      node->modified = false;  // a program's text is not a person's change
      NotifyChanged(hwnd);
      return 1;
    case WM_GETTEXT: return CopyOut(node->text, wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(node->text.size());
    default: break;
  }
  // A dialog has text but is no control, so its kind must not be used to pick a handler.
  if (node->is_dialog) return 0;
  switch (node->kind) {
    case ControlKind::kComboBox: return ComboMessage(*node, msg, wparam, lparam);
    case ControlKind::kListBox: return ListMessage(*node, msg, wparam, lparam);
    case ControlKind::kEdit: return EditMessage(*node, msg, wparam, lparam);
    case ControlKind::kTab: return TabMessage(*node, msg, wparam, lparam);
    case ControlKind::kButton: return ButtonMessage(*node, msg, wparam, lparam);
    case ControlKind::kStatic: return StaticMessage(*node, msg, wparam, lparam);
  }
  return 0;
}

}  // namespace platform::internal
