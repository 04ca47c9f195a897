#include "plugin/dialog/config_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "plugin/dialog/config_save.h"
#include "plugin/dialog/dialog_ids.h"
#include "plugin/dialog/dialog_resources.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"

using namespace dialog_ids;

namespace {

ConfigDialogWindows g_windows;

ConfigDialog* DialogOf(HWND hwnd) {
  return static_cast<ConfigDialog*>(platform::GetWindowUserData(hwnd));
}

void ShowPage(int index) {
  if (g_windows.current != nullptr) platform::ShowWindow(g_windows.current, platform::SW_HIDE);
  g_windows.current = g_windows.pages[index];
  platform::ShowWindow(g_windows.current, platform::SW_SHOW);
}

// Takes the banner out of its control and frees it.
void DropBanner(HWND frame) {
  const LRESULT bitmap =
      platform::SendDlgItemMessage(frame, kBanner, STM_SETIMAGE, IMAGE_BITMAP, 0);
  platform::DeleteObject(reinterpret_cast<platform::HBITMAP>(bitmap));
}

void Initialise(HWND frame, ConfigDialog& dialog) {
  PluginState& state = dialog.state;
  platform::HBITMAP banner = platform::LoadBitmap(state.hInstance, kBannerBitmap);
  platform::SendDlgItemMessage(frame, kBanner, STM_SETIMAGE, IMAGE_BITMAP,
                               reinterpret_cast<LPARAM>(banner));
  g_windows.frame = frame;
  g_windows.tab = platform::GetDlgItem(frame, kTabs);
  for (int i = 0; i < kPageCount; ++i) {
    TCITEM item{TCIF_TEXT | TCIF_IMAGE, kTabTexts[i], -1};
    platform::SendMessage(g_windows.tab, TCM_INSERTITEM, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&item));
  }
  // The page procedure learns which page it fills from the tab position, so
  // it is set to each page's index while that page is made.
  const int remembered = state.dialog.nTabPos;
  for (int i = 0; i < kPageCount; ++i) {
    state.dialog.nTabPos = i;
    g_windows.pages[i] = platform::CreateDialogParam(state.hInstance, kPageTemplates[i], frame,
                                                     PageProc, reinterpret_cast<LPARAM>(&dialog));
  }
  // A hand-edited file may hold any number here; there are only six pages.
  state.dialog.nTabPos = remembered >= 0 && remembered < kPageCount ? remembered : 0;
  for (HWND page : g_windows.pages) {
    platform::SetWindowPos(page, platform::HWND_TOP, 13, 108, 0, 0, platform::SWP_NOSIZE);
  }
  platform::SendMessage(g_windows.tab, TCM_SETCURSEL, static_cast<WPARAM>(state.dialog.nTabPos), 0);
  ShowPage(state.dialog.nTabPos);
}

void SwitchPage(ConfigDialog& dialog) {
  const LRESULT selected = platform::SendMessage(g_windows.tab, TCM_GETCURSEL, 0, 0);
  if (selected < 0 || selected >= kPageCount) return;
  dialog.state.dialog.nTabPos = static_cast<int>(selected);
  ShowPage(dialog.state.dialog.nTabPos);
}

void Save(HWND frame, ConfigDialog& dialog) {
  ApplyDialogPages(dialog.state, g_windows.pages[kGeneralPage], g_windows.pages[kResponsePage],
                   g_windows.pages[kAdvancedPage]);
  RestartServer(dialog.state, dialog.server);
  DropBanner(frame);
  // The web's settings command says so when the file cannot be written, and
  // why; so does the dialog, or the user would believe the settings kept.
  std::string error;
  if (!dialog.state.SaveAll(&error)) {
    std::fprintf(stderr, "Quelvar: the settings could not be saved to %s: %s\n",
                 dialog.state.file.FilePath().c_str(), error.c_str());
    const std::string text = "The Settings Could Not Be Saved: " + error;
    platform::MessageBox(frame, text.c_str(), "ERROR", platform::MB_OK | platform::MB_ICONERROR);
  }
  platform::EndDialog(frame, 0);
}

void Cancel(HWND frame) {
  DropBanner(frame);
  platform::EndDialog(frame, 0);
}

}  // namespace

const ConfigDialogWindows& OpenConfigDialog() { return g_windows; }

INT_PTR FrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* dialog = reinterpret_cast<ConfigDialog*>(lparam);
      platform::SetWindowUserData(hwnd, dialog);
      Initialise(hwnd, *dialog);
      break;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header != nullptr && header->code == TCN_SELCHANGE && header->hwndFrom == g_windows.tab) {
        SwitchPage(*DialogOf(hwnd));
      }
      break;
    }
    case WM_COMMAND:
      // The notification code is not looked at: Enter, Escape and the close
      // box arrive as these ids too.
      if (LowWord(wparam) == kSave) Save(hwnd, *DialogOf(hwnd));
      if (LowWord(wparam) == kCancel) Cancel(hwnd);
      break;
    default: break;
  }
  return 0;
}

void RunConfigDialog(PluginState& state, ServerControl& server) {
  if (g_windows.frame != nullptr) {
    platform::SetForegroundWindow(g_windows.frame);
    return;
  }
  RegisterPluginResources();
  platform::InitCommonControlsEx(ICC_TAB_CLASSES);
  ConfigDialog dialog{state, server};
  platform::DialogBoxParam(state.hInstance, kFrameTemplate, state.hwndWinamp, FrameProc,
                           reinterpret_cast<LPARAM>(&dialog));
  g_windows = ConfigDialogWindows{};
}

void CancelConfigDialog() {
  if (g_windows.frame == nullptr) return;
  // The boxes opened over the frame (help) end first: their runs are nested
  // inside the frame's and must return before it can.
  const std::vector<HWND> running = platform::ModalDialogs();
  for (auto it = running.rbegin(); it != running.rend() && *it != g_windows.frame; ++it) {
    platform::SendMessage(*it, WM_COMMAND, MakeCommandParam(kCancel, BN_CLICKED), 0);
  }
  platform::SendMessage(g_windows.frame, WM_COMMAND, MakeCommandParam(kCancel, BN_CLICKED), 0);
}
