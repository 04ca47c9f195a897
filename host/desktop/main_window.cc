/*
 * Builds the player's main window and keeps it in step with the player. User actions go out as
 * player_ calls, and the controls are set from what the player reports: Refresh reads one
 * PlayerState, hands it to ShowSong and ShowArt, and stores it in shown_ for the next comparison.
 * It runs often, so labels, cover and title are touched only when they differ from what was last
 * drawn. Entry texts come through Row, a cache that Refresh(true) empties when the playlist may
 * have changed. Callbacks are static functions that get the window, or a plug-in entry, as user
 * data.
 */
#include "host/desktop/main_window.h"

#include "host/desktop/fltk.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "host/desktop/art_image.h"
#include "host/desktop/desktop_text.h"
#include "host/desktop/library_pane.h"
#include "host/desktop/playlist_table.h"
#include "host/desktop/seek_bar.h"
#include "host/desktop/state_toggle.h"

namespace host::desktop {
namespace {

using L = MainWindowLayout;

// Rows kept before the cache starts over: many screens of a scroll.
constexpr std::size_t kMaxCachedRows = 4096;
constexpr const char* kProgramTitle = "Quelvar Player";

Fl_Color SymbolColor() { return fl_rgb_color(60, 60, 60); }

const char* StateWord(int status) {
  return status == 1 ? "Playing" : status == 3 ? "Paused" : "Stopped";
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? home : "/";
}

}  // namespace

MainWindow::MainWindow(sdk::PlayerClient player, std::vector<PluginMenuEntry> plugins)
    : Fl_Double_Window(L::kWidth, L::kHeight, kProgramTitle),
      player_(player),
      plugins_(std::move(plugins)),
      last_folder_(HomeFolder()) {
  // plugins_ is filled by now and must not be resized later: the Configure items keep pointers to
  // its elements.
  BuildMenu();
  BuildControls();
  // Widgets made before this call became children of the window, which deletes them.
  end();
  resizable(table_);
  size_range(L::kMinWidth, L::kMinHeight);
  callback(&MainWindow::OnClose, this);
  xclass("quelvar-player");
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenu() {
  menu_ = new Fl_Menu_Bar(0, 0, L::kWidth, L::kMenuHeight);
  menu_->add("&File/Add &files\xE2\x80\xA6", FL_COMMAND + 'o', &MainWindow::OnMenuAddFiles, this);
  menu_->add("&File/Add f&older\xE2\x80\xA6", FL_COMMAND + 'd', &MainWindow::OnMenuAddFolder, this,
             FL_MENU_DIVIDER);
  menu_->add("&File/&Quit", FL_COMMAND + 'q', &MainWindow::OnMenuQuit, this);
  if (plugins_.empty()) {
    menu_->add("&Plug-ins/No plug-ins loaded", 0, nullptr, nullptr, FL_MENU_INACTIVE);
  }
  for (PluginMenuEntry& plugin : plugins_) {
    const std::string item =
        "&Plug-ins/" + MenuLabel(ValidUtf8(plugin.description)) + "/Configure\xE2\x80\xA6";
    menu_->add(item.c_str(), 0, &MainWindow::OnMenuConfigure, &plugin,
               plugin.config != nullptr ? 0 : FL_MENU_INACTIVE);
  }
}

void MainWindow::BuildControls() {
  state_ = new Fl_Box(L::kMargin, L::kSongY, L::kStateWidth, L::kSongHeight);
  state_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  state_->labelfont(FL_HELVETICA_BOLD);
  song_ = new Fl_Box(L::kSongX, L::kSongY, L::kSongWidth, L::kSongHeight);
  song_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  song_->labelsize(L::kSongTextSize);
  song_->labelfont(FL_HELVETICA_BOLD);
  art_ = new Fl_Box(L::kArtX, L::kSongY, L::kArtSize, L::kSongHeight);
  art_->box(FL_NO_BOX);
  time_ = new Fl_Box(L::kTimeX, L::kSongY, L::kTimeWidth, L::kSongHeight);
  time_->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
  time_->labelsize(L::kTimeTextSize);
  time_->labelfont(FL_COURIER);

  seek_ = new SeekBar(L::kMargin, L::kSeekY, L::kWidth - 2 * L::kMargin, L::kSeekHeight);
  seek_->tooltip("Click to jump to that place of the song");
  seek_->on_seek = [this](double share) {
    // The same seek as the web remote's, which refuses a stream that cannot
    // seek; a click at the very end goes to the song's last moment rather
    // than past it.
    if (shown_.track_ms <= 0) return;
    // A share of 1.0 in a song of 180000 ms gives 180000, which min() lowers to 179999.
    const auto ms = static_cast<std::int64_t>(share * static_cast<double>(shown_.track_ms));
    player_.SeekWithin(std::min(ms, shown_.track_ms - 1));
  };

  // Labels that begin with '@' are drawn by FLTK as symbols.
  const struct {
    const char* label;
    const char* tip;
    sdk::Button command;
  } buttons[] = {
      {"@|<", "Previous", sdk::kButtonPrevious}, {"@>", "Play", sdk::kButtonPlay},
      {"@||", "Pause", sdk::kButtonPause},       {"@-3square", "Stop", sdk::kButtonStop},
      {"@>|", "Next", sdk::kButtonNext},
  };
  int x = L::kMargin;
  for (const auto& b : buttons) {
    auto* button = new Fl_Button(x, L::kButtonsY, L::kButtonSize, L::kButtonSize, b.label);
    button->tooltip(b.tip);
    button->labelcolor(SymbolColor());
    button->callback(&MainWindow::OnButton, this);
    // OnButton looks the clicked widget up here to find its command, so a button missing from this
    // list would do nothing.
    buttons_.emplace_back(button, b.command);
    x += L::kButtonSize + L::kButtonGap;
  }
  const struct {
    StateToggle** made;
    const char* name;
    const char* tip;
    sdk::Button command;
  } toggles[] = {
      {&shuffle_, "Shuffle", "Shuffle: play the entries in a random order", sdk::kButtonShuffle},
      {&repeat_, "Repeat", "Repeat: start the playlist again after its last entry",
       sdk::kButtonRepeat},
  };
  x = L::kToggleX;
  for (const auto& t : toggles) {
    auto* toggle = new StateToggle(x, L::kButtonsY, L::kToggleWidth, L::kButtonSize, t.name);
    toggle->labelsize(L::kToggleTextSize);
    toggle->tooltip(t.tip);
    toggle->callback(&MainWindow::OnButton, this);
    buttons_.emplace_back(toggle, t.command);
    *t.made = toggle;
    x += L::kToggleWidth + L::kButtonGap;
  }

  volume_ = new Fl_Hor_Nice_Slider(L::kVolumeX, L::kVolumeY, L::kVolumeWidth, L::kVolumeHeight,
                                   "Volume ");
  volume_->align(FL_ALIGN_LEFT);
  volume_->bounds(0, 255);
  volume_->step(1);
  volume_->callback(&MainWindow::OnVolume, this);

  // What is left between the top of the table and the status line; library and table share it so
  // that they end together.
  const int pane_height = L::kHeight - L::kTableY - L::kStatusHeight;
  library_ = new LibraryPane(0, L::kTableY, L::kLibraryWidth, pane_height, player_);
  table_ =
      new PlaylistTable(L::kLibraryWidth, L::kTableY, L::kWidth - L::kLibraryWidth, pane_height);
  table_->row_text = [this](std::size_t row) -> const sdk::EntryText& { return Row(row); };
  table_->on_activate = [this](std::size_t row) { player_.PlayEntry(row); };
  // Indexes are not corrected between the deletes, so the order in which the table lists the rows
  // matters.
  table_->on_delete = [this](const std::vector<std::size_t>& rows) {
    for (std::size_t row : rows) player_.Delete(row);
  };
  status_ = new Fl_Box(0, L::kHeight - L::kStatusHeight, L::kWidth, L::kStatusHeight);
  status_->box(FL_THIN_UP_BOX);
  status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  status_->labelsize(L::kStatusTextSize);
}

// Asks the player for an entry once and then serves it from rows_. The reference is good until the
// cache is emptied, by Refresh(true) or by a later call that finds it full.
const sdk::EntryText& MainWindow::Row(std::size_t index) {
  auto it = rows_.find(index);
  if (it != rows_.end()) return it->second;
  // The whole cache goes rather than single rows: the 4097th distinct row empties it and becomes
  // its first.
  if (rows_.size() >= kMaxCachedRows) rows_.clear();
  sdk::EntryText entry = player_.Entry(index);
  // The player hands over bytes (a file name as the file system has it); what
  // the table, the song line and the title draw must be UTF-8.
  for (std::string* text : {&entry.artist, &entry.title, &entry.album}) *text = ValidUtf8(*text);
  return rows_.emplace(index, std::move(entry)).first->second;
}

// shown holds the text last given to the box; comparing with it saves a redraw on the refreshes
// that change nothing.
void MainWindow::SetText(Fl_Box* box, std::string* shown, std::string text) {
  if (*shown == text) return;
  *shown = std::move(text);
  box->copy_label(shown->c_str());
  box->redraw();
}

void MainWindow::Refresh(bool playlist_changed) {
  const sdk::PlayerState state = player_.State();
  if (playlist_changed) {
    // Emptied before anything below asks Row for a text, or the song line would show the old
    // entry.
    rows_.clear();
    table_->redraw();
  }
  table_->SetRows(state.length);
  table_->SetCurrent(state.position);
  // Scrolls to the current entry on the first refresh and when the position changes, not at each
  // refresh, which would undo the user's scrolling.
  if (!shown_once_ || state.position != shown_.position) table_->ShowRow(state.position);
  ShowSong(state);
  ShowArt(state);
  // Not a toggle the mouse holds down: setting its value makes the toolkit
  // take the press as undone, and the release would then not reach the
  // player. Nor the volume while the user drags it: the player's answer
  // would pull it back.
  if (Fl::pushed() != shuffle_) shuffle_->value(state.shuffle ? 1 : 0);
  if (Fl::pushed() != repeat_) repeat_->value(state.repeat ? 1 : 0);
  if (Fl::pushed() != volume_) volume_->value(state.volume);
  // Volume runs to 255 and the division cuts: 128 shows as 50%, 255 as 100%.
  SetText(status_, &status_text_,
          " " + std::to_string(state.length) + (state.length == 1 ? " entry" : " entries") +
              "  \xC2\xB7  volume " + std::to_string(state.volume * 100 / 255) + "%");
  // Stored last, because the position test above needs the previous state.
  shown_ = state;
  shown_once_ = true;
}

void MainWindow::ShowArt(const sdk::PlayerState& state) {
  // Asked without the bytes first; the picture itself is fetched only if the stamp or the position
  // is new.
  const sdk::EntryArt art = state.length > 0 ? player_.Art(static_cast<int>(state.position))
                                             : sdk::EntryArt{};
  if (art.status == kArtReady && art.stamp == art_stamp_ && state.position == art_position_) {
    return;
  }
  std::unique_ptr<Fl_Image> image;
  std::uint64_t stamp = 0;
  if (art.status == kArtReady) {
    std::string bytes;
    // The status and stamp of this second answer count, since they belong to the bytes just read.
    const sdk::EntryArt read = player_.Art(static_cast<int>(state.position), &bytes);
    if (read.status == kArtReady) {
      image = DecodeArt(read.mime_type, bytes, L::kArtSize);
      stamp = read.stamp;
    }
  }
  if (stamp == art_stamp_ && state.position == art_position_) return;
  // The box gets the new image before art_image_ lets go of the old one, so it does not point to a
  // deleted image. Whatever DecodeArt returned, the stamp is kept, so the same art is not decoded
  // again at the next refresh.
  art_->image(image.get());
  art_image_ = std::move(image);
  art_stamp_ = stamp;
  art_position_ = state.position;
  art_->redraw();
}

void MainWindow::ShowSong(const sdk::PlayerState& state) {
  std::string song;
  if (state.length > 0) {
    const sdk::EntryText& entry = Row(state.position);
    song = std::to_string(state.position + 1) + ". ";
    if (!entry.artist.empty()) song += entry.artist + " \xE2\x80\x93 ";
    song += entry.title;
  }
  SetText(state_, &state_text_, StateWord(state.status));
  // '@' would start a symbol in a label.
  std::string label;
  // "A@B" becomes "A@@B", which FLTK draws with one '@'. The window title below uses song without
  // this.
  for (char c : song) {
    if (c == '@') label += '@';
    label += c;
  }
  SetText(song_, &song_text_, label.empty() ? "No song" : label);
  std::string time = ClockText(state.elapsed_ms);
  if (state.track_ms >= 0) time += " / " + ClockText(state.track_ms);
  SetText(time_, &time_text_, time);
  seek_->SetSeekable(state.status != 0 && state.track_ms > 0);
  // While the user drags, the bar keeps the dragged place; otherwise 45000 of 180000 ms gives a
  // share of 0.25, and an unknown or zero length gives 0.
  if (!seek_->dragging()) {
    seek_->SetShare(state.track_ms > 0 ? static_cast<double>(state.elapsed_ms) / state.track_ms
                                       : 0.0);
  }
  const std::string title =
      song.empty() ? kProgramTitle
                   : std::string(StateWord(state.status)) + ": " + song + " - " + kProgramTitle;
  if (title != title_text_) {
    title_text_ = title;
    copy_label(title_text_.c_str());
  }
}

int MainWindow::handle(int event) {
  switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
      // The whole window takes drops: FLTK sends the release, and then the
      // dropped text, to the widget below the pointer, so that is this one.
      Fl::belowmouse(this);
      return 1;
    case FL_DND_RELEASE:
    case FL_DND_LEAVE: return 1;
    case FL_PASTE:
      for (const std::string& path : DroppedPaths(Fl::event_text())) player_.Add(path);
      return 1;
    default: return Fl_Double_Window::handle(event);
  }
}

void MainWindow::AddFiles() {
  Fl_File_Chooser chooser(last_folder_.c_str(), "*", Fl_File_Chooser::MULTI, "Add files");
  chooser.show();
  // FLTK's own loop; the platform loop is served from it (fltk_loop.h).
  while (chooser.shown()) Fl::wait();
  for (int i = 1; i <= chooser.count(); ++i) {
    if (const char* path = chooser.value(i)) player_.Add(path);
  }
  // Kept whether or not a file was chosen, so the next chooser opens where this one was left.
  if (const char* folder = chooser.directory()) last_folder_ = folder;
}

void MainWindow::AddFolder() {
  const char* chosen = fl_dir_chooser("Add folder", last_folder_.c_str(), 0);
  if (chosen == nullptr) return;
  // Copied, then cut: "/music/" becomes "/music", while "/" stays as it is.
  std::string folder = chosen;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  last_folder_ = folder;
  player_.Add(folder);
}

// Replaces FLTK's default callback, which would hide the window: here closing is left to on_close,
// and the window stays up until its owner acts.
void MainWindow::OnClose(Fl_Widget*, void* self) {
  // Escape would close FLTK's window; a player should not quit on it.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  auto* window = static_cast<MainWindow*>(self);
  if (window->on_close) window->on_close();
}

void MainWindow::OnButton(Fl_Widget* widget, void* self) {
  auto* window = static_cast<MainWindow*>(self);
  // Matches by pointer, which lets push buttons and toggles share this callback.
  for (const auto& [button, command] : window->buttons_) {
    if (button == widget) window->player_.Press(command);
  }
  // A toggle shows what the player says, not what the click made it.
  window->Refresh(false);
}

void MainWindow::OnVolume(Fl_Widget* widget, void* self) {
  // The slider steps by 1 from 0 to 255, so the cast loses nothing.
  static_cast<MainWindow*>(self)->player_.SetVolume(
      static_cast<int>(static_cast<Fl_Slider*>(widget)->value()));
}

void MainWindow::OnMenuAddFiles(Fl_Widget*, void* self) {
  static_cast<MainWindow*>(self)->AddFiles();
}

void MainWindow::OnMenuAddFolder(Fl_Widget*, void* self) {
  static_cast<MainWindow*>(self)->AddFolder();
}

void MainWindow::OnMenuQuit(Fl_Widget*, void* self) {
  auto* window = static_cast<MainWindow*>(self);
  if (window->on_close) window->on_close();
}

void MainWindow::OnMenuConfigure(Fl_Widget*, void* entry) {
  // The plug-in's own entry: it returns when its configuration is closed,
  // and its dialog runs the platform loop meanwhile.
  const auto* plugin = static_cast<const PluginMenuEntry*>(entry);
  // The item is greyed without a config, and the call is guarded here as well.
  if (plugin->config != nullptr) plugin->config();
}

}  // namespace host::desktop
