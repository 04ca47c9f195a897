/*
 * Measures, wraps and draws dialog text in one font. Widths come from fl_width, which goes by
 * FLTK's current font, so the measuring code calls DialogFont::Use first, directly or through
 * Measure. That font is state shared with other FLTK drawing, and it stays selected afterwards.
 * DrawTextLines gets its rows from WrapLines, which expands the tabs before it looks for breaks;
 * TextWidth splits and expands alike, but drops the mnemonic marks and does not wrap.
 */
#include "host/desktop/dialog_font.h"

#include <algorithm>

#include "host/desktop/fltk.h"

namespace host::desktop {
namespace {

constexpr int kTabStopChars = 8;
constexpr int kCheckBoxRoom = 13 + 4;  // the box and the gap before it
constexpr int kButtonBorder = 2 * 4;

// The text without its mnemonic marks ("&&" is one "&").
std::string WithoutMarks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps on to the character after the mark, so "&File" gives "File"; an "&" that ends the text
    // stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

int DialogFont::Face() {
  // A number of FLTK's free ones, named once.
  static const int face = [] {
    const auto number = static_cast<Fl_Font>(FL_FREE_FONT + 7);
    Fl::set_font(number, " Liberation Sans");  // the blank: the regular style
    return static_cast<int>(number);
  }();
  return face;
}

void DialogFont::Use() { fl_font(static_cast<Fl_Font>(Face()), kPixelSize); }

void DialogFont::Measure(double* char_width, double* char_height) {
  Use();
  *char_width = fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  *char_height = fl_height();
}

std::string ExpandTabs(std::string_view line) {
  double width = 0, height = 0;
  DialogFont::Measure(&width, &height);
  const double stop = kTabStopChars * width;
  const double space = fl_width(" ");
  std::string out;
  for (char c : line) {
    if (c != '\t') {
      out += c;
      continue;
    }
    // The stop after where the text ends; padding that ended a blank short
    // of a stop counts as at it, so two tabs never share one stop.
    const double at = fl_width(out.c_str()) + space / 2;
    // With stops 48 pixels apart and at = 50, the text goes on at (1 + 1) * 48 = 96.
    const double next = (static_cast<int>(at / stop) + 1) * stop;
    do {
      out += ' ';
    } while (fl_width(out.c_str()) + space / 2 < next);
  }
  return out;
}

int DialogFont::TextWidth(std::string_view text) {
  Use();
  double widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = ExpandTabs(WithoutMarks(text.substr(start, end - start)));
    Use();
    widest = std::max(widest, fl_width(line.c_str()));
    start = end + 1;
  }
  // Rounded up to whole pixels: 40.2 becomes 41, while an exact 40 stays 40.
  return static_cast<int>(widest + 0.999);
}

std::vector<std::string> WrapLines(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With <=, an empty text still gives one empty row, and a newline at the end gives an empty row
  // after it.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view own = text.substr(start, end - start);
    if (!own.empty() && own.back() == '\r') own.remove_suffix(1);
    const std::string line = ExpandTabs(own);
    DialogFont::Use();
    std::string row;
    std::size_t i = 0;
    while (i < line.size()) {
      // The next word with the blanks before it.
      std::size_t word_end = line.find_first_not_of(' ', i);
      word_end = word_end == std::string::npos ? line.size() : line.find(' ', word_end);
      if (word_end == std::string::npos) word_end = line.size();
      const std::string candidate = row + line.substr(i, word_end - i);
      // An empty row takes the word whatever its width; otherwise a word that is too wide would
      // have an empty row put before it.
      if (!row.empty() && fl_width(candidate.c_str()) > width) {
        lines.push_back(row);
        // The blanks at a break are dropped, while those that begin a line stay as its indent.
        const std::size_t word = line.find_first_not_of(' ', i);
        row = word == std::string::npos ? std::string() : line.substr(word, word_end - word);
      } else {
        row = candidate;
      }
      i = word_end;
    }
    lines.push_back(row);
    start = end + 1;
  }
  return lines;
}

void DrawTextLines(std::string_view text, int x, int y, int width) {
  const std::vector<std::string> lines = WrapLines(text, width);
  DialogFont::Use();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // fl_draw wants the baseline: with a height of 13 and a descent of 3, row 1 is drawn at y + 13
    // + 13 - 3 = y + 23.
    fl_draw(lines[i].c_str(), x,
            y + static_cast<int>(i) * fl_height() + fl_height() - fl_descent());
  }
}

// A check box 100 pixels wide leaves 100 - 17 = 83 for its text, another button 100 - 8 = 92.
int TextRoom(platform::ControlKind kind, unsigned style, int width) {
  if (kind == platform::ControlKind::kButton) {
    if ((style & platform::BS_TYPEMASK) == platform::BS_AUTOCHECKBOX) return width - kCheckBoxRoom;
    return width - kButtonBorder;
  }
  return width;
}

}  // namespace host::desktop
