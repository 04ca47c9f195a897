// The player's main window: the playing song with its elapsed and total time
// and a progress bar that seeks where it is clicked, the transport buttons,
// shuffle and repeat, the volume, the playlist table, a File menu to add
// files and folders (files and folders may also be dropped on the window)
// and a Plug-ins menu with each loaded plug-in's "Configure…"; beside the
// playlist, the library pane (library_pane.h): a search box over the music
// library and a list that browses it.
//
// Every control acts through the PlayerClient, that is through the player's
// messages; the window shows what Refresh reads back, never what it assumes
// a control did.
//
// Thread: the front end's thread.
#pragma once

#include "host/desktop/fltk.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sdk/player_client.h"

class Fl_Box;
class Fl_Button;
class Fl_Menu_Bar;
class Fl_Slider;

namespace host::desktop {

class LibraryPane;
class PlaylistTable;
class SeekBar;
class StateToggle;

// One loaded plug-in as the Plug-ins menu lists it.
struct PluginMenuEntry {
  std::string description;
  void (*config)() = nullptr;  // null: "Configure…" is greyed
};

// Where the controls sit, in pixels from the window's top left corner, and
// the sizes of their texts: every number the window is built from. GUI tests
// read the places from the built window (tests/desktop/window_places.cc).
struct MainWindowLayout {
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  static constexpr int kMinWidth = 640;
  static constexpr int kMinHeight = 360;
  static constexpr int kMargin = 10;
  static constexpr int kMenuHeight = 25;
  // The song line: the state word, the song, and its time at the right.
  static constexpr int kSongY = 32;
  static constexpr int kSongHeight = 24;
  static constexpr int kStateWidth = 80;
  static constexpr int kSongX = kMargin + kStateWidth + 4;
  static constexpr int kTimeWidth = 150;
  static constexpr int kTimeX = kWidth - kMargin - kTimeWidth;
  // The song's picture, small, between the song and its time.
  static constexpr int kArtSize = kSongHeight;
  static constexpr int kArtX = kTimeX - kArtSize - 4;
  static constexpr int kSongWidth = kArtX - 4 - kSongX;
  static constexpr int kSongTextSize = 16;
  static constexpr int kTimeTextSize = 15;
  // The progress bar, across the window.
  static constexpr int kSeekY = 62;
  static constexpr int kSeekHeight = 14;
  // One row: the five transport buttons from the left, the shuffle and
  // repeat toggles as tall as they are, and the volume.
  static constexpr int kButtonsY = 84;
  static constexpr int kButtonSize = 34;
  static constexpr int kButtonGap = 6;
  static constexpr int kToggleX = 224;
  static constexpr int kToggleWidth = 104;
  static constexpr int kToggleTextSize = 14;
  static constexpr int kVolumeX = 520;
  static constexpr int kVolumeWidth = 256;
  static constexpr int kVolumeHeight = 18;
  static constexpr int kVolumeY = kButtonsY + (kButtonSize - kVolumeHeight) / 2;
  // The library pane at the left and the playlist table fill the rest,
  // above the status line.
  static constexpr int kTableY = 128;
  static constexpr int kLibraryWidth = 300;
  static constexpr int kStatusHeight = 22;
  static constexpr int kStatusTextSize = 12;
};

class MainWindow : public Fl_Double_Window {
 public:
  MainWindow(sdk::PlayerClient player, std::vector<PluginMenuEntry> plugins);
  ~MainWindow() override;

  // Reads the player's state back and shows it. playlist_changed forgets the
  // rows read so far (entries were added, removed or moved).
  void Refresh(bool playlist_changed);

  // The window was closed (its close button, or File > Quit).
  std::function<void()> on_close;

  PlaylistTable& table() { return *table_; }
  LibraryPane& library() { return *library_; }

 protected:
  int handle(int event) override;

 private:
  void BuildMenu();
  void BuildControls();
  const sdk::EntryText& Row(std::size_t index);
  void AddFiles();
  void AddFolder();
  void ShowSong(const sdk::PlayerState& state);
  // The current entry's picture: read again only when the player's stamp
  // for it changed; none (or one still being read) leaves the box empty.
  void ShowArt(const sdk::PlayerState& state);
  void SetText(Fl_Box* box, std::string* shown, std::string text);

  static void OnClose(Fl_Widget*, void* self);
  static void OnButton(Fl_Widget* widget, void* self);
  static void OnVolume(Fl_Widget* widget, void* self);
  static void OnMenuAddFiles(Fl_Widget*, void* self);
  static void OnMenuAddFolder(Fl_Widget*, void* self);
  static void OnMenuQuit(Fl_Widget*, void* self);
  static void OnMenuConfigure(Fl_Widget*, void* entry);

  sdk::PlayerClient player_;
  std::vector<PluginMenuEntry> plugins_;
  Fl_Menu_Bar* menu_ = nullptr;
  Fl_Box* song_ = nullptr;
  Fl_Box* time_ = nullptr;
  Fl_Box* art_ = nullptr;
  std::unique_ptr<Fl_Image> art_image_;
  std::uint64_t art_stamp_ = 0;  // of the picture shown; 0: none shown
  std::size_t art_position_ = 0;
  SeekBar* seek_ = nullptr;
  std::vector<std::pair<Fl_Button*, sdk::Button>> buttons_;  // each with its command
  Fl_Box* state_ = nullptr;
  StateToggle* shuffle_ = nullptr;
  StateToggle* repeat_ = nullptr;
  Fl_Slider* volume_ = nullptr;
  PlaylistTable* table_ = nullptr;
  LibraryPane* library_ = nullptr;
  Fl_Box* status_ = nullptr;

  // Rows read since the playlist last changed; only drawn rows are read.
  std::unordered_map<std::size_t, sdk::EntryText> rows_;
  sdk::EntryText empty_row_;
  sdk::PlayerState shown_;
  bool shown_once_ = false;
  std::string song_text_, time_text_, state_text_, status_text_, title_text_;
  std::string last_folder_;
};

}  // namespace host::desktop
