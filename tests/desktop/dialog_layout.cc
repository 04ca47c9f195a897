// dialog_layout check | positions PLUGIN: the configuration dialog's layout
// as the desktop shows it, with no dialog on the screen.
//
//   check      from the plug-in's templates and the dialog font measured on
//              this display: every control's text fits it: a button's or
//              check box's text in its width, a static text wrapped to its
//              width in its height, a combo box's widest entry beside its
//              arrow, the tabs side by side in the tab control. Lists what
//              does not fit; exit status 1 then.
//   positions  "name x y w h" lines: where each tab's header, the buttons and
//              the boxes a GUI test uses lie in the frame's window, read from
//              the dialog that PLUGIN itself opens (loaded as the player
//              loads it, from a folder of its own with its server off, the
//              dialog cancelled at once): the places the plug-in gives its
//              windows, which the desktop shows them at. Exit status 1 when
//              one is not found.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/desktop/dialog_font.h"
#include "host/desktop/dialog_widgets.h"
#include "platform/dialog.h"
#include "platform/dialog_input.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/dialog/dialog_resources.h"
#include "plugin/settings/settings_fields.h"
#include "sdk/plugin_abi.h"

namespace {

using host::desktop::DialogFont;
using platform::ControlKind;
namespace ids = dialog_ids;

// What a drop-down's arrow and border take of its width.
constexpr int kComboArrow = 24;

platform::Rect Pixels(const platform::ControlTemplate& c) {
  return platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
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
          if (DialogFont::TextWidth(l) > r.width())
            complain(number, c, "a word is wider than the control");
        }
        if (static_cast<int>(lines.size()) * line > r.height()) {
          complain(number, c,
                   std::to_string(lines.size()) + " lines of " + std::to_string(line) + " px in " +
                       std::to_string(r.height()) + " px");
        }
      } else if (c.kind == ControlKind::kButton) {
        if (DialogFont::TextWidth(c.text) > room) {
          complain(number, c,
                   std::to_string(DialogFont::TextWidth(c.text)) + " px in " +
                       std::to_string(room) + " px");
        }
        if (line > r.height()) complain(number, c, "taller than the control");
      } else if (c.kind == ControlKind::kComboBox) {
        for (const std::string& entry : Entries(c.id)) {
          if (DialogFont::TextWidth(entry) + kComboArrow > r.width())
            complain(number, c, "entry " + entry + " is cut");
        }
      } else if (c.kind == ControlKind::kTab) {
        int total = 0;
        for (const char* tab : ids::kTabTexts) total += host::desktop::TabStrip::HeaderWidth(tab);
        if (total > r.width())
          complain(number, c, "the tabs take " + std::to_string(total) + " px");
      }
    }
  }
  std::printf("%d problems\n", problems);
  return problems == 0 ? 0 : 1;
}

void Print(const std::string& name, const platform::Rect& r) {
  std::printf("%s %d %d %d %d\n", name.c_str(), r.left, r.top, r.width(), r.height());
}

// Where window lies in the client area of the dialog that holds it: its
// place in its parent, moved by the parents' places up to the dialog.
platform::Rect InDialog(HWND window, HWND dialog) {
  platform::Rect r = platform::GetWindowRect(window);
  for (HWND parent = platform::GetParent(window); parent != nullptr && parent != dialog;
       parent = platform::GetParent(parent)) {
    const platform::Rect p = platform::GetWindowRect(parent);
    r = {r.left + p.left, r.top + p.top, r.right + p.left, r.bottom + p.top};
  }
  return r;
}

// A control of the frame or of one of its pages, by id.
HWND FindControl(HWND frame, int id) {
  if (HWND item = platform::GetDlgItem(frame, id)) return item;
  for (HWND page : platform::GetChildren(frame)) {
    if (!platform::IsDialogWindow(page)) continue;
    if (HWND item = platform::GetDlgItem(page, id)) return item;
  }
  return nullptr;
}

// The places of the open frame; false when one is missing.
bool PrintPlaces(HWND frame) {
  HWND tabs = platform::GetDlgItem(frame, ids::kTabs);
  if (tabs == nullptr) {
    std::fprintf(stderr, "dialog_layout: the dialog has no tabs\n");
    return false;
  }
  const platform::Rect strip = InDialog(tabs, frame);
  int left = strip.left + host::desktop::TabStrip::kHeadersInset;
  const std::vector<std::string> texts = platform::GetControlEntries(tabs);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int width = host::desktop::TabStrip::HeaderWidth(texts[i]);
    Print("tab" + std::to_string(i),
          {left, strip.top, left + width, strip.top + host::desktop::TabStrip::HeaderHeight()});
    left += width;
  }
  const struct {
    const char* name;
    int id;
  } controls[] = {
      {"save", ids::kSave},
      {"cancel", ids::kCancel},
      {"port", ids::kPort},
      {"enabled", ids::kEnabled},
      {"format", ids::kFormat},
      {"enabled_commands", ids::kEnabledCommands},
      {"disable", ids::kDisable},
      {"help", ids::kHelp},
      {"log_requests", ids::kLogRequests},
      {"time_format", ids::kTimeFormat},
      {"extended_format", ids::kExtendedFormat},
  };
  bool all = true;
  for (const auto& c : controls) {
    HWND control = FindControl(frame, c.id);
    if (control == nullptr) {
      std::fprintf(stderr, "dialog_layout: no control %d (%s)\n", c.id, c.name);
      all = false;
      continue;
    }
    platform::Rect r = InDialog(control, frame);
    // A drop-down shows as its closed box; the list opens below it.
    if (platform::GetControlKind(control) == ControlKind::kComboBox) {
      r.bottom = r.top + std::min(r.height(), host::desktop::ComboBox::ClosedHeight());
    }
    Print(c.name, r);
    if (c.id == ids::kExtendedFormat) {
      // A strip a little way into the box's second line of text: blank
      // unless the text wraps.
      DialogFont::Use();
      const int top = r.top + 3 + fl_height() * 3 / 2;
      Print("extended_format_line2", {r.left + 4, top, r.left + 104, top + 4});
    }
  }
  return all;
}

LRESULT SilentPlayer(HWND, UINT, WPARAM, LPARAM) { return 0; }

int Positions(const char* plugin) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  std::string folder_name = (temp / "quelvar-dialog-layout.XXXXXX").string();
  if (error || mkdtemp(folder_name.data()) == nullptr) {
    std::fprintf(stderr, "dialog_layout: no temporary folder\n");
    return 2;
  }
  const fs::path folder = folder_name;
  const fs::path library = folder / "gen_quelvar.so";
  fs::copy_file(plugin, library, error);
  // Off, so that it listens on no port.
  std::ofstream(folder / "gen_quelvar.dat") << "[Winamp Quelvar]\nENABLED=0\n";
  int status = 2;
  platform::MessageLoop loop;
  HWND player = platform::CreateWindow(SilentPlayer);
  void* handle = error ? nullptr : dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto get =
      handle == nullptr
          ? nullptr
          : reinterpret_cast<GetGeneralPurposePluginFn>(dlsym(handle, kGeneralPurposePluginExport));
  if (get == nullptr) {
    std::fprintf(stderr, "dialog_layout: cannot load %s: %s\n", plugin,
                 error ? error.message().c_str() : dlerror());
  } else {
    winampGeneralPurposePlugin* record = get();
    record->hwndParent = player;
    record->hDllInstance = handle;
    if (record->init() == 0) {
      platform::SetDialogDriver([&](HWND dialog) {
        if (status == 2) status = PrintPlaces(dialog) ? 0 : 1;
        platform::input::Click(platform::GetDlgItem(dialog, ids::kCancel));
      });
      record->config();
      platform::SetDialogDriver(platform::DialogDriver());
      record->quit();
      if (status == 2) std::fprintf(stderr, "dialog_layout: no dialog came up\n");
    } else {
      std::fprintf(stderr, "dialog_layout: the plug-in did not start\n");
    }
  }
  if (handle != nullptr) dlclose(handle);
  platform::DestroyWindow(player);
  fs::remove_all(folder, error);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 2 && std::strcmp(argv[1], "check") == 0;
  const bool positions = argc == 3 && std::strcmp(argv[1], "positions") == 0;
  if (!check && !positions) {
    std::fprintf(stderr, "usage: %s check | positions PLUGIN\n", argv[0]);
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
  return check ? Check() : Positions(argv[2]);
}
