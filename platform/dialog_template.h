// Dialog templates as data: what a dialog resource holds. Positions and sizes
// are in dialog units (a quarter of the font's average character width
// across, an eighth of its height down), so a layout keeps its proportions at
// any font size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Window styles the dialogs use. The numbers are those a dialog resource
// carries, so a template reads like one.
constexpr std::uint32_t WS_POPUP = 0x80000000u;
constexpr std::uint32_t WS_CHILD = 0x40000000u;
constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
constexpr std::uint32_t WS_DISABLED = 0x08000000u;
constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
constexpr std::uint32_t WS_BORDER = 0x00800000u;
constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
constexpr std::uint32_t WS_HSCROLL = 0x00100000u;
constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
constexpr std::uint32_t WS_TABSTOP = 0x00010000u;

// Dialog styles.
constexpr std::uint32_t DS_MODALFRAME = 0x0080u;
constexpr std::uint32_t DS_SETFONT = 0x0040u;
constexpr std::uint32_t DS_CONTROL = 0x0400u;  // a dialog inside a dialog: keys go to the top one
constexpr std::uint32_t DS_CENTER = 0x0800u;

// Static controls.
constexpr std::uint32_t SS_LEFT = 0x0000u;
constexpr std::uint32_t SS_BITMAP = 0x000Eu;  // shows a bitmap, sized by it

// Buttons.
constexpr std::uint32_t BS_PUSHBUTTON = 0x0000u;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x0001u;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x0003u;  // a click toggles the check itself
constexpr std::uint32_t BS_TYPEMASK = 0x000Fu;
constexpr std::uint32_t BS_LEFTTEXT = 0x0020u;  // text on the left of the box

// Combo boxes.
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003u;
constexpr std::uint32_t CBS_SORT = 0x0100u;

// List boxes.
constexpr std::uint32_t LBS_NOTIFY = 0x0001u;  // selection changes reach the parent
constexpr std::uint32_t LBS_SORT = 0x0002u;

// Edit boxes.
constexpr std::uint32_t ES_MULTILINE = 0x0004u;
constexpr std::uint32_t ES_PASSWORD = 0x0020u;  // shows masking characters
constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080u;
constexpr std::uint32_t ES_READONLY = 0x0800u;
constexpr std::uint32_t ES_WANTRETURN = 0x1000u;  // Enter starts a line instead of pressing OK
constexpr std::uint32_t ES_NUMBER = 0x2000u;      // digits only

enum class ControlKind : std::uint8_t { kStatic, kButton, kEdit, kComboBox, kListBox, kTab };

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  std::uint32_t style = 0;  // WS_CHILD is implied; WS_VISIBLE is not
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string text;  // a bitmap static has none: the program sets its image
};

struct DialogTemplate {
  std::uint32_t style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::string font;  // face name; the view picks what it has that fits best
  int point_size = 8;
  std::vector<ControlTemplate> controls;
};

}  // namespace platform
