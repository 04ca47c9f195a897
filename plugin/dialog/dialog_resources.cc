#include "plugin/dialog/dialog_resources.h"

#include "plugin/dialog/banner.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/settings/settings_fields.h"

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using namespace dialog_ids;

// Two columns of field names: every line of the first column is followed by
// two tabs, "song_comments" too, or its neighbour stands a tab stop short.
const char kExtendedFormatHelp[] =
    "FORMAT FIELDS:\n\n* playlist_id\t\t* song_artist\n* song_title\t\t* song_album\n"
    "* song_filename\t\t* song_length\n* song_track\t\t* song_year\n"
    "* song_comments\t\t* song_genre\n\nEXAMPLE: $playlist_id$$song_artist$$song_title$\n\n"
    "COMMENTS:\nRemoving all text from the extended format box will set extended format "
    "to the default";

namespace {

// Who made it, in the project's own words: no person is named.
constexpr const char* kAboutText_ =
    "Quelvar v0.70 for the Quelvar player\n"
    "Written by the Quelvar project's maintainers\n"
    "Contact: the project's issue tracker\n"
    "\n"
    "Your player, from any browser on your network.";

// The face is the desktop's own sans-serif; the view measures it at this
// size and lays every template out from what it measured.
constexpr const char* kFont = "Sans";
constexpr int kPoints = 8;

constexpr std::uint32_t kVisible = platform::WS_VISIBLE;
constexpr std::uint32_t kLabel = kVisible | platform::SS_LEFT;
constexpr std::uint32_t kButton = kVisible | platform::WS_TABSTOP | platform::BS_PUSHBUTTON;
// BS_LEFTTEXT puts the caption to the left of the box, which is why the check box captions end in
// a colon.
constexpr std::uint32_t kCheck = kVisible | platform::WS_TABSTOP | platform::BS_AUTOCHECKBOX |
                                 platform::BS_LEFTTEXT;
// CBS_SORT makes alphabetical order decide each entry's index, and the page fields use that index
// as the setting's value. The pairs must therefore sort in value order: "disabled" before
// "enabled" gives 0 and 1, as do "HTML" before "XML" and "min : sec" before "sec". An entry that
// sorted differently would show and save the wrong value.
constexpr std::uint32_t kCombo = kVisible | platform::WS_TABSTOP | platform::WS_VSCROLL |
                                 platform::CBS_DROPDOWNLIST | platform::CBS_SORT;
// With LBS_SORT a command moved between the two lists lands in its alphabetical place, not at the
// end.
constexpr std::uint32_t kList = kVisible | platform::WS_TABSTOP | platform::WS_BORDER |
                                platform::WS_VSCROLL | platform::LBS_SORT | platform::LBS_NOTIFY;
constexpr std::uint32_t kEdit = kVisible | platform::WS_TABSTOP | platform::WS_BORDER |
                                platform::ES_AUTOHSCROLL;

ControlTemplate Control(int id, ControlKind kind, std::uint32_t style, int x, int y, int cx, int cy,
                        const char* text = "") {
  return ControlTemplate{id, kind, style, x, y, cx, cy, text};
}

DialogTemplate Popup(int cx, int cy, const char* caption, std::uint32_t extra) {
  DialogTemplate t;
  t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU |
            platform::DS_MODALFRAME | platform::DS_SETFONT | extra;
  t.cx = cx;
  t.cy = cy;
  t.caption = caption;
  t.font = kFont;
  t.point_size = kPoints;
  return t;
}

// The control a settings row shows as, by its kind (settings_fields.h).
ControlTemplate RowControl(const SettingsField& row) {
  const DialogControl& d = row.dialog;
  ControlKind kind = ControlKind::kEdit;
  std::uint32_t style = kEdit;
  std::string text;
  switch (row.kind) {
    case FieldKind::kSwitch:
    case FieldKind::kChoice:
      kind = ControlKind::kComboBox;
      style = kCombo;
      break;
    case FieldKind::kCheckbox:
      kind = ControlKind::kButton;
      style = kCheck;
      text = d.label;
      break;
    case FieldKind::kNumber: style |= platform::ES_NUMBER; break;
    case FieldKind::kPassword: style |= platform::ES_PASSWORD; break;
    default:
      // Lines that wrap at the box's edge: no horizontal scrolling.
      if (d.multi_line) {
        style = kVisible | platform::WS_TABSTOP | platform::WS_BORDER | platform::WS_VSCROLL |
                platform::ES_MULTILINE | platform::ES_WANTRETURN;
      }
      break;
  }
  return ControlTemplate{d.id, kind, style, d.place.x, d.place.y, d.place.cx, d.place.cy, text};
}

// The controls of the settings rows on page, in its tab order, each box
// after its label; then the page's own controls.
std::vector<ControlTemplate> WithRows(DialogPage page, std::vector<ControlTemplate> own) {
  std::vector<ControlTemplate> controls;
  for (const SettingsField* row : DialogRows(page)) {
    const DialogControl& d = row->dialog;
    if (d.label_id != 0) {
      controls.push_back(Control(d.label_id, ControlKind::kStatic, kLabel, d.label_place.x,
                                 d.label_place.y, d.label_place.cx, d.label_place.cy, d.label));
    }
    controls.push_back(RowControl(*row));
  }
  controls.insert(controls.end(), own.begin(), own.end());
  return controls;
}

// A page: a child dialog in the control-parent style, hidden until chosen.
DialogTemplate Page(std::vector<ControlTemplate> controls) {
  DialogTemplate t;
  t.style = platform::WS_CHILD | platform::DS_CONTROL | platform::DS_SETFONT;
  // One size for every page, to go inside the frame's tab control of 258 by 106: that leaves 8
  // units across and 16 down, room for the row of tabs.
  t.cx = 250;
  t.cy = 90;
  t.font = kFont;
  t.point_size = kPoints;
  t.controls = std::move(controls);
  return t;
}

platform::ModuleResources Build() {
  using K = ControlKind;
  platform::ModuleResources r;

  DialogTemplate frame = Popup(272, 181, "Quelvar Configuation", platform::DS_CENTER);
  frame.controls = {
      Control(kBanner, K::kStatic, kVisible | platform::SS_BITMAP, 7, 7, 0, 0),
      Control(kTabs, K::kTab, kVisible | platform::WS_TABSTOP, 7, 52, 258, 106),
      Control(kSave, K::kButton, kButton, 161, 160, 50, 14, "&Save"),
      Control(kCancel, K::kButton, kButton, 215, 160, 50, 14, "&Cancel"),
  };
  r.dialogs[kFrameTemplate] = frame;

  r.dialogs[kGeneralTemplate] = Page(WithRows(DialogPage::kGeneral, {}));
  r.dialogs[kCommandsTemplate] = Page({
      Control(kEnabledCommandsLabel, K::kStatic, kLabel, 21, 7, 63, 8, "Enabled Commands"),
      Control(kEnabledCommands, K::kListBox, kList, 7, 18, 91, 65),
      Control(kDisabledCommandsLabel, K::kStatic, kLabel, 166, 7, 64, 8, "Disabled Commands"),
      Control(kDisabledCommands, K::kListBox, kList, 152, 18, 91, 65),
      Control(kEnable, K::kButton, kButton, 105, 32, 41, 12, "<< Enable"),
      Control(kDisable, K::kButton, kButton, 105, 48, 41, 12, "Disable >>"),
  });
  r.dialogs[kResponseTemplate] = Page(WithRows(
      DialogPage::kResponse, {
                                 Control(kHelp, K::kButton, kButton, 116, 9, 23, 12, "Help"),
                             }));
  r.dialogs[kUsersTemplate] = Page({
      Control(kUsersLabel, K::kStatic, kLabel, 23, 7, 87, 8, "Users Currently Logged In"),
      Control(kUsers, K::kListBox, kList, 7, 17, 116, 50),
      Control(kRemoveUser, K::kButton, kButton, 7, 70, 51, 13, "Remove User"),
      Control(kRemoveAll, K::kButton, kButton, 78, 70, 45, 13, "Remove All"),
  });
  r.dialogs[kAdvancedTemplate] = Page(WithRows(DialogPage::kAdvanced, {}));
  r.dialogs[kAboutTemplate] = Page({
      Control(kAboutText, K::kStatic, kLabel, 7, 7, 212, 48, kAboutText_),
  });

  DialogTemplate help = Popup(186, 122, "Extended Format: Help", 0);
  help.controls = {Control(kHelpText, K::kStatic, kLabel, 7, 7, 172, 108)};
  r.dialogs[kHelpTemplate] = help;

  r.bitmaps[kBannerBitmap] = DrawBanner();
  r.strings[kHelpString] = kExtendedFormatHelp;
  return r;
}

// Unregisters the table when the library is unloaded, so the platform never
// keeps a pointer into a library that is gone.
struct Registration {
  // Calling PluginResources here completes the table before this object is complete. Statics are
  // destroyed in reverse order, so the destructor below still finds the table alive when it
  // withdraws the pointer.
  bool ok = platform::RegisterModuleResources(&PluginResources());
  ~Registration() { platform::UnregisterModuleResources(&PluginResources()); }
};

}  // namespace

const platform::ModuleResources& PluginResources() {
  static const platform::ModuleResources table = Build();
  return table;
}

bool RegisterPluginResources() {
  // The first call registers; later ones return the stored result, so a failed registration is not
  // tried again.
  static const Registration registration;
  return registration.ok;
}
