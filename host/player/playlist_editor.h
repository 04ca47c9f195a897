// The playlist-editor window. Plug-ins get it from the main window
// (IPC_GETWND with IPC_GETWND_PE) and send it WM_USER with wParam
// IPC_PE_DELETEINDEX and lParam an entry's index to delete that entry.
//
// Thread: the player's user-interface thread only.
#pragma once

#include <functional>

#include "platform/types.h"

namespace host {

class PlaylistEditor {
 public:
  // Deletes the entry at index; false when there is none (a negative index
  // included).
  using DeleteEntry = std::function<bool(LPARAM index)>;

  // Creates the window on the calling thread's message loop.
  // REQUIRES: a MessageLoop exists on this thread.
  explicit PlaylistEditor(DeleteEntry delete_entry);
  ~PlaylistEditor();
  PlaylistEditor(const PlaylistEditor&) = delete;
  PlaylistEditor& operator=(const PlaylistEditor&) = delete;

  HWND window() const { return window_; }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  DeleteEntry delete_entry_;
  HWND window_ = nullptr;
};

}  // namespace host
