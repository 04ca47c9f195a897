#include "host/player/playlist_editor.h"

#include <utility>

#include "platform/window.h"
#include "sdk/player_operations.h"

namespace host {

PlaylistEditor::PlaylistEditor(DeleteEntry delete_entry)
    : delete_entry_(std::move(delete_entry)),
      window_(platform::CreateWindow(&PlaylistEditor::Procedure, this)) {}

PlaylistEditor::~PlaylistEditor() {
  if (window_) platform::DestroyWindow(window_);
}

LRESULT PlaylistEditor::Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* editor = static_cast<PlaylistEditor*>(platform::GetWindowUserData(hwnd));
  if (editor == nullptr) return 0;
  // The editor takes the operation in wParam and its value in lParam, the
  // reverse of the main window's order.
  if (msg == WM_USER && wparam == IPC_PE_DELETEINDEX) {
    return editor->delete_entry_ && editor->delete_entry_(lparam) ? 1 : 0;
  }
  return 0;
}

}  // namespace host
