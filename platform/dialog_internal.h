// What the platform keeps for every dialog and control: shared by the
// dialog manager (dialog.cc), the controls (controls.cc) and a person's input
// (dialog_input.cc). Not for use outside platform/.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace platform::internal {

struct DialogNode {
  HWND hwnd = nullptr;
  HWND parent = nullptr;  // the holding dialog; null for a top-level dialog
  HWND owner = nullptr;   // a top-level dialog's owner
  bool is_dialog = false;
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  std::uint32_t style = 0;
  Rect rect;
  std::string text;
  bool enabled = true;
  std::vector<HWND> children;  // bottom of the z order first

  // A dialog.
  DLGPROC proc = nullptr;
  const DialogTemplate* dialog_template = nullptr;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;

  // A control.
  std::vector<std::string> entries;  // combo box and list box rows, tab texts
  int selection = -1;
  std::size_t limit = 0;
  bool modified = false;
  WPARAM check = BST_UNCHECKED;
  HBITMAP image = nullptr;
  bool dropped = false;
};

// Every dialog and control of the process, and what goes for all of them.
struct Registry {
  std::map<HWND, std::unique_ptr<DialogNode>> nodes;
  std::vector<HWND> modal;  // outermost first
  HWND focus = nullptr;
  HWND foreground = nullptr;
  DialogView* view = nullptr;
  DialogDriver driver;
  double base_x = 6, base_y = 13;
  bool tab_class = false;
};

Registry& State();

// The node of a live dialog or control, or null.
DialogNode* Find(HWND window);

// Tells the view, if any, that window changed.
void NotifyChanged(HWND window);

// The dialog whose keys window's keys are: the top-level dialog that holds
// it, going up through DS_CONTROL pages. Null when there is none.
HWND KeyDialog(HWND window);

// Sends WM_COMMAND (id, code, control) to the control's parent dialog.
void NotifyParent(const DialogNode& control, UINT code);

// The procedure of every control window.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// The first text of a new control: the limits and selection a kind starts with.
void InitialiseControl(DialogNode& node);

// A person's click on a button or check box (also BM_CLICK).
void ClickButton(DialogNode& button);

}  // namespace platform::internal
