// A small dialog resource set for the platform's dialog tests, registered as
// the test program's own resources, and a record of what dialogs were told.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_input.h"
#include "platform/message_loop.h"
#include "platform/resource.h"
#include "platform/window.h"

namespace platform::testing_support {

enum : int {
  kFrame = 201,  // modal: OK, Cancel, a tab control, a multi-line edit
  kPage = 202,   // child page with every other control kind
  kHelp = 203,   // a second modal box
  kNoControls = 204,
  kBanner = 210,
  kText = 220,
};

enum : int {
  kTab = 10,
  kMultiLine = 11,
  kLabel = 20,
  kPush = 21,
  kCheck = 22,
  kCombo = 23,
  kList = 24,
  kPlainList = 25,
  kDigits = 26,
  kPassword = 27,
  kPlainEdit = 28,
  kPicture = 29,
};

inline ModuleResources MakeTestResources() {
  ModuleResources r;
  DialogTemplate frame;
  frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  frame.cx = 200;
  frame.cy = 100;
  frame.caption = "Test Frame";
  frame.font = "Sans";
  frame.controls = {
      {IDOK, ControlKind::kButton, WS_VISIBLE | BS_DEFPUSHBUTTON, 100, 80, 40, 14, "&OK"},
      {IDCANCEL, ControlKind::kButton, WS_VISIBLE, 150, 80, 40, 14, "&Cancel"},
      {kTab, ControlKind::kTab, WS_VISIBLE, 4, 4, 190, 70, ""},
      {kMultiLine, ControlKind::kEdit, WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 4, 60, 90, 30,
       ""},
  };
  r.dialogs[kFrame] = frame;

  DialogTemplate page;
  page.style = WS_CHILD | DS_CONTROL;
  page.cx = 100;
  page.cy = 50;
  page.controls = {
      {kLabel, ControlKind::kStatic, WS_VISIBLE, 2, 2, 40, 8, "Label:"},
      {kPush, ControlKind::kButton, WS_VISIBLE, 2, 12, 40, 12, "Push"},
      {kCheck, ControlKind::kButton, WS_VISIBLE | BS_AUTOCHECKBOX | BS_LEFTTEXT, 2, 26, 60, 10,
       "Tick:"},
      {kCombo, ControlKind::kComboBox, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 50, 2, 40, 40, ""},
      {kList, ControlKind::kListBox, WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 50, 12, 40, 30, ""},
      {kPlainList, ControlKind::kListBox, WS_VISIBLE, 50, 12, 40, 30, ""},
      {kDigits, ControlKind::kEdit, WS_VISIBLE | ES_NUMBER, 2, 38, 30, 12, ""},
      {kPassword, ControlKind::kEdit, WS_VISIBLE | ES_PASSWORD, 2, 38, 30, 12, ""},
      {kPlainEdit, ControlKind::kEdit, WS_VISIBLE | ES_AUTOHSCROLL, 2, 38, 30, 12, "start"},
      {kPicture, ControlKind::kStatic, WS_VISIBLE | SS_BITMAP, 60, 40, 1, 1, ""},
  };
  r.dialogs[kPage] = page;

  DialogTemplate help;
  help.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  help.cx = 80;
  help.cy = 40;
  help.caption = "Help Box";
  help.controls = {{kLabel, ControlKind::kStatic, WS_VISIBLE, 2, 2, 70, 30, ""}};
  r.dialogs[kHelp] = help;

  DialogTemplate empty;
  empty.caption = "Empty";
  r.dialogs[kNoControls] = empty;

  BitmapData banner;
  banner.width = 3;
  banner.height = 2;
  banner.palette = {0x000000, 0xFFFFFF};
  banner.pixels = {0, 1, 0, 1, 0, 1};
  r.bitmaps[kBanner] = banner;
  r.strings[kText] = "line one\nline\ttwo";
  return r;
}

// The test program's resources, registered once for its whole life.
inline const ModuleResources& TestResources() {
  static const ModuleResources resources = MakeTestResources();
  static const bool registered = RegisterModuleResources(&resources);
  (void)registered;
  return resources;
}

// The test program as a module handle (what dlopen gives for it).
inline void* ProgramHandle() {
  static void* handle = dlopen(nullptr, RTLD_NOW);
  return handle;
}

// Every message a dialog procedure saw, in order.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
  UINT notify_code;  // WM_NOTIFY: the header's code
};

inline std::vector<Seen>& SeenMessages() {
  static std::vector<Seen> seen;
  return seen;
}

// Records every message; ends a modal dialog on IDOK and IDCANCEL with the id.
inline INT_PTR RecordingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  UINT code = 0;
  if (msg == WM_NOTIFY) code = reinterpret_cast<const NMHDR*>(lparam)->code;
  SeenMessages().push_back({hwnd, msg, wparam, lparam, code});
  if (msg == WM_COMMAND && (LowWord(wparam) == IDOK || LowWord(wparam) == IDCANCEL)) {
    EndDialog(hwnd, static_cast<INT_PTR>(LowWord(wparam)));
  }
  return 0;
}

// The WM_COMMAND messages seen, as (id, code).
inline std::vector<std::pair<int, unsigned>> Commands() {
  std::vector<std::pair<int, unsigned>> out;
  for (const Seen& s : SeenMessages()) {
    if (s.msg == WM_COMMAND) out.emplace_back(LowWord(s.wparam), HighWord(s.wparam));
  }
  return out;
}

}  // namespace platform::testing_support
