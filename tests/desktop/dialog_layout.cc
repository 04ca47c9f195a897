// dialog_layout check | positions: the configuration dialog's layout as the
// desktop shows it, worked out from the plug-in's templates and the dialog
// font measured on this display, with no dialog opened.
//
//   check      every control's text fits it: a button's or check box's text
//              in its width, a static text wrapped to its width in its
//              height, a combo box's widest entry beside its arrow, the tabs
//              side by side in the tab control. Lists what does not fit;
//              exit status 1 then.
//   positions  "name x y" lines: where to click in the frame's window for
//              each tab, the buttons and the boxes a GUI test uses, and
//              where the extended format box's second line of text is.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/desktop/dialog_font.h"
#include "host/desktop/dialog_widgets.h"
#include "platform/dialog.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/dialog/dialog_resources.h"
#include "plugin/settings/settings_fields.h"

namespace {

using host::desktop::DialogFont;
using platform::ControlKind;
namespace ids = dialog_ids;

// Where the frame puts its pages, in pixels of its client area.
constexpr int kPageLeft = 13, kPageTop = 108;
// What a drop-down's arrow and border take of its width.
constexpr int kComboArrow = 24;

const platform::DialogTemplate& Template(int id) { return PluginResources().dialogs.at(id); }

platform::Rect Pixels(const platform::ControlTemplate& c) {
  return platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
}

const platform::ControlTemplate& Control(int dialog, int id) {
  for (const platform::ControlTemplate& c : Template(dialog).controls) {
    if (c.id == id) return c;
  }
  std::fprintf(stderr, "dialog_layout: no control %d in %d\n", id, dialog);
  std::exit(2);
}

// A combo box's entries, as the pages fill them: its settings row's.
std::vector<std::string> Entries(int id) {
  for (const SettingsField& row : SettingsFields()) {
    if (row.dialog.page != DialogPage::kNone && row.dialog.id == id) {
      const std::span<const char* const> entries = DialogEntries(row);
      return {entries.begin(), entries.end()};
    }
  }
  return {};
}

int Check() {
  int problems = 0;
  auto complain = [&](int dialog, const platform::ControlTemplate& c, const std::string& what) {
    std::printf("template %d, control %d \"%s\": %s\n", dialog, c.id, c.text.c_str(), what.c_str());
    ++problems;
  };
  DialogFont::Use();
  const int line = fl_height();
  for (const auto& [number, tmpl] : PluginResources().dialogs) {
    for (const platform::ControlTemplate& c : tmpl.controls) {
      const platform::Rect r = Pixels(c);
      const int room = host::desktop::TextRoom(c.kind, c.style, r.width());
      if (c.kind == ControlKind::kStatic && !c.text.empty()) {
        const std::vector<std::string> lines = host::desktop::WrapLines(c.text, r.width());
        for (const std::string& l : lines) {
          if (DialogFont::TextWidth(l) > r.width()) complain(number, c, "a word is wider than the control");
        }
        if (static_cast<int>(lines.size()) * line > r.height()) {
          complain(number, c, std::to_string(lines.size()) + " lines of " + std::to_string(line) +
                                  " px in " + std::to_string(r.height()) + " px");
        }
      } else if (c.kind == ControlKind::kButton) {
        if (DialogFont::TextWidth(c.text) > room) {
          complain(number, c, std::to_string(DialogFont::TextWidth(c.text)) + " px in " +
                                  std::to_string(room) + " px");
        }
        if (line > r.height()) complain(number, c, "taller than the control");
      } else if (c.kind == ControlKind::kComboBox) {
        for (const std::string& entry : Entries(c.id)) {
          if (DialogFont::TextWidth(entry) + kComboArrow > r.width()) complain(number, c, "entry " + entry + " is cut");
        }
      } else if (c.kind == ControlKind::kTab) {
        int total = 0;
        for (const char* tab : ids::kTabTexts) total += host::desktop::TabStrip::HeaderWidth(tab);
        if (total > r.width()) complain(number, c, "the tabs take " + std::to_string(total) + " px");
      }
    }
  }
  std::printf("%d problems\n", problems);
  return problems == 0 ? 0 : 1;
}

void Print(const char* name, int x, int y) { std::printf("%s %d %d\n", name, x, y); }

// The centre of a control on a page, in the frame's pixels (of a combo
// box: of the closed box).
void PrintPageControl(const char* name, int page, int id) {
  const platform::ControlTemplate& c = Control(ids::kPageTemplates[page], id);
  const platform::Rect r = Pixels(c);
  const int height = c.kind == ControlKind::kComboBox
                         ? std::min(r.height(), host::desktop::ComboBox::ClosedHeight())
                         : r.height();
  Print(name, kPageLeft + (r.left + r.right) / 2, kPageTop + r.top + height / 2);
}

int Positions() {
  const platform::Rect tab = Pixels(Control(ids::kFrameTemplate, ids::kTabs));
  int left = tab.left + 2;
  for (int i = 0; i < ids::kPageCount; ++i) {
    const int width = host::desktop::TabStrip::HeaderWidth(ids::kTabTexts[i]);
    Print(("tab" + std::to_string(i)).c_str(), left + width / 2, tab.top + host::desktop::TabStrip::HeaderHeight() / 2);
    left += width;
  }
  for (auto [name, id] : {std::pair{"save", ids::kSave}, std::pair{"cancel", ids::kCancel}}) {
    const platform::Rect r = Pixels(Control(ids::kFrameTemplate, id));
    Print(name, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  PrintPageControl("port", ids::kGeneralPage, ids::kPort);
  PrintPageControl("enabled", ids::kGeneralPage, ids::kEnabled);
  PrintPageControl("format", ids::kGeneralPage, ids::kFormat);
  PrintPageControl("enabled_commands", ids::kCommandsPage, ids::kEnabledCommands);
  PrintPageControl("disable", ids::kCommandsPage, ids::kDisable);
  PrintPageControl("help", ids::kResponsePage, ids::kHelp);
  PrintPageControl("log_requests", ids::kAdvancedPage, ids::kLogRequests);
  PrintPageControl("time_format", ids::kResponsePage, ids::kTimeFormat);
  PrintPageControl("extended_format", ids::kResponsePage, ids::kExtendedFormat);
  // Inside the extended format box, a little way into its second line of
  // text: blank unless the text wraps.
  const platform::Rect box = Pixels(Control(ids::kResponseTemplate, ids::kExtendedFormat));
  DialogFont::Use();
  Print("extended_format_line2", kPageLeft + box.left + 4, kPageTop + box.top + 3 + fl_height() * 3 / 2);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "check") != 0 && std::strcmp(argv[1], "positions") != 0)) {
    std::fprintf(stderr, "usage: %s check|positions\n", argv[0]);
    return 2;
  }
  if (!fl_display) fl_open_display();
  if (!fl_display) {
    std::fprintf(stderr, "%s: no display\n", argv[0]);
    return 2;
  }
  double width = 0, height = 0;
  DialogFont::Measure(&width, &height);
  platform::SetDialogBaseUnits(width, height);
  std::printf("# base units %.2f x %.2f\n", width, height);
  return std::strcmp(argv[1], "check") == 0 ? Check() : Positions();
}
