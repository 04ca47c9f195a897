// The font of the desktop's dialogs and how its texts are laid out: a
// sans-serif at the pixel size of 8 points on a 96 dpi screen. Its measured
// average character width and line height are the platform's dialog base
// units, so templates in dialog units fit the font they are shown in.
//
// Thread: FLTK's. REQUIRES: the display is open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_template.h"

namespace host::desktop {

struct DialogFont {
  static constexpr int kPixelSize = 11;
  // FLTK's number for the face, Liberation Sans (scripts/install-deps.sh
  // installs it; the font server stands in another sans-serif without it).
  static int Face();
  // Makes the dialog font FLTK's current font.
  static void Use();
  // The average width of the 52 letters and the line height, in pixels.
  static void Measure(double* char_width, double* char_height);
  // The pixels text takes as a control draws it: its widest line, tabs
  // expanded, "&" (a mnemonic mark) not drawn.
  static int TextWidth(std::string_view text);
};

// One line with its tabs turned into spaces up to the next stop, every eight
// average characters, as the platform's static text sets them.
std::string ExpandTabs(std::string_view line);

// The lines a static text shows in width pixels: its own lines, tabs
// expanded, each broken before a word that would pass the right edge (a word
// wider than all of it stands alone, and is cut).
std::vector<std::string> WrapLines(std::string_view text, int width);

// Draws text as a static control of width pixels does, from x, y down.
void DrawTextLines(std::string_view text, int x, int y, int width);

// The room that a control of kind and style leaves its text inside a
// control width pixels wide (a check box's box, a button's border).
int TextRoom(platform::ControlKind kind, unsigned style, int width);

}  // namespace host::desktop
