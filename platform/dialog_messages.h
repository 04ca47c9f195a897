// The messages and notifications of dialogs and their controls, and the
// records some of them point to. The numbers are the window system's own, so
// a dialog procedure reads as one would anywhere.
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/types.h"

using INT_PTR = std::intptr_t;
// A dialog procedure returns nonzero for a message it handled.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Window and dialog messages.
constexpr UINT WM_SETTEXT = 0x000C;  // lParam const char*
constexpr UINT WM_GETTEXT = 0x000D;  // wParam buffer size, lParam char*; returns length
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_NOTIFY = 0x004E;      // wParam control id, lParam NMHDR*
constexpr UINT WM_INITDIALOG = 0x0110;  // lParam the creation parameter

namespace platform {
// The OK and Cancel commands (and answers of a message box): in a dialog,
// Enter, Escape and the close box act through these ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
}  // namespace platform

// WM_COMMAND: wParam low word the control id, high word the notification
// code; lParam the control.
constexpr UINT BN_CLICKED = 0;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT EN_CHANGE = 0x0300;

constexpr WPARAM MakeCommandParam(int id, UINT code) {
  return (static_cast<WPARAM>(code & 0xFFFF) << 16) | static_cast<WPARAM>(id & 0xFFFF);
}

// Buttons.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;  // wParam BST_*
constexpr UINT BM_CLICK = 0x00F5;     // as if a person clicked it
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

// Edit boxes.
constexpr UINT EM_GETMODIFY = 0x00B8;  // true once a person changed the text
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_LIMITTEXT = 0x00C5;    // wParam characters a person may enter (0: the maximum)
constexpr UINT EM_SETREADONLY = 0x00CF;  // wParam true or false
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// Static controls.
constexpr UINT STM_SETIMAGE = 0x0172;  // wParam IMAGE_BITMAP, lParam HBITMAP; returns the previous
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WPARAM IMAGE_BITMAP = 0;

// Combo boxes. Indices count from 0; CB_ERR is no selection or a failure.
constexpr LRESULT CB_ERR = -1;
constexpr UINT CB_ADDSTRING = 0x0143;  // lParam const char*; returns its index
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;  // wParam index, lParam char* (room for the entry)
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;  // wParam index; CB_ERR (and no selection) when out of range
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;

// List boxes.
constexpr LRESULT LB_ERR = -1;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_DELETESTRING = 0x0182;  // wParam index; returns the count left or LB_ERR
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;  // wParam index, lParam char* (room for the entry)
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;

// Tab controls.
constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_INSERTITEM =
    0x1307;  // wParam index, lParam const TCITEM*; returns the index or -1
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;  // sends no notification, as when a program selects
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);  // a person chose another tab
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;

struct TCITEM {
  UINT mask = 0;
  const char* pszText = nullptr;
  int iImage = -1;
};

struct NMHDR {
  HWND hwndFrom;
  std::uintptr_t idFrom;
  UINT code;
};

// Common-control classes a program registers before it uses them.
constexpr std::uint32_t ICC_TAB_CLASSES = 0x0008;
