#include "plugin/dialog/dialog_resources.h"

#include "plugin/dialog/banner.h"
#include "plugin/dialog/dialog_ids.h"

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
constexpr std::uint32_t kCheck = kVisible | platform::WS_TABSTOP | platform::BS_AUTOCHECKBOX |
                                 platform::BS_LEFTTEXT;
constexpr std::uint32_t kCombo = kVisible | platform::WS_TABSTOP | platform::WS_VSCROLL |
                                 platform::CBS_DROPDOWNLIST | platform::CBS_SORT;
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

// A page: a child dialog in the control-parent style, hidden until chosen.
DialogTemplate Page(std::vector<ControlTemplate> controls) {
  DialogTemplate t;
  t.style = platform::WS_CHILD | platform::DS_CONTROL | platform::DS_SETFONT;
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

  r.dialogs[kGeneralTemplate] = Page({
      Control(kEnabledLabel, K::kStatic, kLabel, 7, 9, 44, 8, "Quelvar:"),
      Control(kEnabled, K::kComboBox, kCombo, 57, 7, 48, 43),
      Control(kPortLabel, K::kStatic, kLabel, 7, 24, 44, 8, "Port Number:"),
      Control(kPort, K::kEdit, kEdit | platform::ES_NUMBER, 57, 22, 40, 14),
      Control(kRequireLogin, K::kButton, kCheck, 118, 18, 95, 10, "Require Users To Log In:"),
      Control(kUserNameLabel, K::kStatic, kLabel, 139, 35, 38, 8, "User Name:"),
      Control(kUserName, K::kEdit, kEdit, 181, 33, 62, 14),
      Control(kPasswordLabel, K::kStatic, kLabel, 139, 52, 34, 8, "Password:"),
      Control(kPassword, K::kEdit, kEdit | platform::ES_PASSWORD, 181, 50, 52, 14),
      Control(kFormatLabel, K::kStatic, kLabel, 7, 52, 60, 8, "Response Format:"),
      Control(kFormat, K::kComboBox, kCombo, 70, 49, 41, 43),
      Control(kStylesheetLabel, K::kStatic, kLabel, 19, 67, 38, 8, "Stylesheet:"),
      Control(kStylesheet, K::kEdit, kEdit, 57, 64, 85, 14),
  });
  r.dialogs[kCommandsTemplate] = Page({
      Control(kEnabledCommandsLabel, K::kStatic, kLabel, 21, 7, 63, 8, "Enabled Commands"),
      Control(kEnabledCommands, K::kListBox, kList, 7, 18, 91, 65),
      Control(kDisabledCommandsLabel, K::kStatic, kLabel, 166, 7, 64, 8, "Disabled Commands"),
      Control(kDisabledCommands, K::kListBox, kList, 152, 18, 91, 65),
      Control(kEnable, K::kButton, kButton, 105, 32, 41, 12, "<< Enable"),
      Control(kDisable, K::kButton, kButton, 105, 48, 41, 12, "Disable >>"),
  });
  r.dialogs[kResponseTemplate] = Page({
      Control(kExtendedFormatLabel, K::kStatic, kLabel, 11, 11, 100, 8,
              "Extended Info Response Fields"),
      Control(kExtendedFormat, K::kEdit,
              kVisible | platform::WS_TABSTOP | platform::WS_BORDER | platform::WS_VSCROLL |
                  platform::ES_MULTILINE | platform::ES_WANTRETURN,
              7, 22, 133, 61),
      Control(kTimeFormatLabel, K::kStatic, kLabel, 146, 24, 43, 10, "Time Format:"),
      Control(kTimeFormat, K::kComboBox, kCombo, 191, 22, 52, 61),
      Control(kHelp, K::kButton, kButton, 116, 9, 23, 12, "Help"),
  });
  r.dialogs[kUsersTemplate] = Page({
      Control(kUsersLabel, K::kStatic, kLabel, 23, 7, 87, 8, "Users Currently Logged In"),
      Control(kUsers, K::kListBox, kList, 7, 17, 116, 50),
      Control(kRemoveUser, K::kButton, kButton, 7, 70, 51, 13, "Remove User"),
      Control(kRemoveAll, K::kButton, kButton, 78, 70, 45, 13, "Remove All"),
  });
  r.dialogs[kAdvancedTemplate] = Page({
      Control(kLogRequests, K::kButton, kCheck, 7, 7, 62, 10, "Log Requests:"),
      Control(kLogFileLabel, K::kStatic, kLabel, 18, 21, 28, 8, "Log File:"),
      Control(kLogFile, K::kEdit, kEdit, 47, 19, 129, 14),
      Control(kSaveLogins, K::kButton, kCheck, 20, 48, 111, 10, "Save User Log In List On Exit:"),
      Control(kPermanentBlock, K::kButton, kCheck, 145, 48, 98, 10, "Use Permanent Block List:"),
      Control(kClearQueue, K::kButton, kCheck, 5, 60, 126, 10, "Clear Song Queue When Disabled:"),
      Control(kClearBlock, K::kButton, kCheck, 16, 72, 115, 10, "Clear Block List When Disabled:"),
  });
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
  bool ok = platform::RegisterModuleResources(&PluginResources());
  ~Registration() { platform::UnregisterModuleResources(&PluginResources()); }
};

}  // namespace

const platform::ModuleResources& PluginResources() {
  static const platform::ModuleResources table = Build();
  return table;
}

bool RegisterPluginResources() {
  static const Registration registration;
  return registration.ok;
}
