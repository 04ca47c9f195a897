/*
 * Turns each typed call into a message the player answers before the call returns. Most go through
 * Op to the main window, with the operation in lParam and its argument in wParam; larger questions
 * pass the address of a struct on the stack, which the player fills in. Buttons travel as
 * WM_COMMAND, added paths as WM_COPYDATA, and a removal goes to the playlist editor's window
 * instead. Nothing is cached, so every call asks anew.
 */
#include "sdk/player_client.h"

#include "platform/window.h"

namespace sdk {
namespace {

// The field buffers of the plug-in's own questions.
constexpr std::size_t kFieldBuffer = 256;

// The buffer starts zeroed, so a question the player leaves unanswered reads as "". The last byte
// is set to zero afterwards, so the copy into the string ends within the buffer, at 255 characters
// at most.
std::string Field(const PlayerClient& player, const char* file, const char* name) {
  char buffer[kFieldBuffer] = {};
  extendedFileInfoStruct info{file, name, buffer, sizeof buffer};
  player.Op(IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

// Carries a negative number through the unsigned wParam: -1 becomes all one bits, which the
// receiver reads as -1 again when it casts back to LPARAM.
WPARAM Signed(std::int64_t value) { return static_cast<WPARAM>(static_cast<LPARAM>(value)); }

}  // namespace

// "/music/a.flac" gives begin 7 and the dot at 8, so "a". A dot at or before begin is no
// extension: "/my.music/song" gives "song", and ".flac" stays whole.
std::string ShownTitle(const std::string& title_tag, const std::string& path) {
  if (!title_tag.empty()) return title_tag;
  std::string::size_type begin = path.rfind('/');
  begin = begin == std::string::npos ? 0 : begin + 1;
  std::string::size_type end = path.rfind('.');
  if (end == std::string::npos || end <= begin) end = path.size();
  return path.substr(begin, end - begin);
}

int PlayerClient::PlayStatus() const { return static_cast<int>(Op(IPC_ISPLAYING)); }
int PlayerClient::ListLength() const { return static_cast<int>(Op(IPC_GETLISTLENGTH)); }
int PlayerClient::ListPosition() const { return static_cast<int>(Op(IPC_GETLISTPOS)); }

const char* PlayerClient::FileName(int index) const {
  return reinterpret_cast<const char*>(Op(IPC_GETPLAYLISTFILE, static_cast<WPARAM>(index)));
}

std::int64_t PlayerClient::ElapsedMs() const { return Op(IPC_GETOUTPUTTIME, 0); }
std::int64_t PlayerClient::TrackMs() const { return Op(IPC_GETOUTPUTTIME, 2); }
int PlayerClient::Volume() const {
  return static_cast<int>(Op(IPC_SETVOLUME, Signed(IPC_SETVOLUME_QUERY)));
}
bool PlayerClient::Shuffle() const { return Op(IPC_GET_SHUFFLE) != 0; }
bool PlayerClient::Repeat() const { return Op(IPC_GET_REPEAT) != 0; }
int PlayerClient::NextEntry() const { return static_cast<int>(Op(IPC_GET_NEXT_ENTRY, 0)); }
HWND PlayerClient::EditorWindow() const {
  return reinterpret_cast<HWND>(Op(IPC_GETWND, IPC_GETWND_PE));
}

std::uint64_t PlayerClient::PlaylistGeneration() const {
  return static_cast<std::uint64_t>(Op(IPC_GETPLAYLISTGENERATION));
}

// Eight separate messages, not one snapshot taken by the player.
PlayerState PlayerClient::State() const {
  PlayerState state;
  state.status = PlayStatus();
  state.length = static_cast<std::size_t>(ListLength());
  state.position = static_cast<std::size_t>(ListPosition());
  state.elapsed_ms = ElapsedMs();
  state.track_ms = TrackMs();
  state.volume = Volume();
  state.shuffle = Shuffle();
  state.repeat = Repeat();
  return state;
}

EntryText PlayerClient::Entry(std::size_t index) const {
  EntryText entry;
  const auto* file = reinterpret_cast<const char*>(Op(IPC_GETPLAYLISTFILE, index));
  // Must come before the questions below, which need a file name. The row returned has empty texts
  // and length -1.
  if (file == nullptr) return entry;
  // The questions name the file by the very text the player gave, which it
  // answers from that entry's own cache slot.
  entry.artist = Field(*this, file, "artist");
  entry.title = ShownTitle(Field(*this, file, "title"), file);
  entry.album = Field(*this, file, "album");
  // Length starts at -1, so no answer reads as unknown. The player gives seconds, widened before
  // the multiplication so that it cannot overflow an int: 215 becomes 215000.
  basicFileInfoStruct basic{file, 0, -1, nullptr, 0};
  Op(IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&basic));
  entry.length_ms = basic.length < 0 ? -1 : static_cast<std::int64_t>(basic.length) * 1000;
  return entry;
}

void PlayerClient::Press(Button button) const {
  platform::SendMessage(player_, WM_COMMAND, button, 0);
}

void PlayerClient::SetPosition(int index) const { Op(IPC_SETPLAYLISTPOS, Signed(index)); }

// The position goes first because the play button acts on the current entry.
void PlayerClient::PlayEntry(std::size_t index) const {
  Op(IPC_SETPLAYLISTPOS, index);
  Press(kButtonPlay);
}

void PlayerClient::SetVolume(int volume) const { Op(IPC_SETVOLUME, Signed(volume)); }

// A negative time is raised to 0 here, whereas SeekWithin sends it as it is, so that the player
// can refuse it as outside the track.
void PlayerClient::Seek(std::int64_t ms) const {
  Op(IPC_JUMPTOTIME, static_cast<WPARAM>(ms < 0 ? 0 : ms));
}

SeekResult PlayerClient::SeekWithin(std::int64_t ms) const {
  switch (Op(IPC_SEEKWITHINTRACK, Signed(ms))) {
    case IPC_SEEK_DONE: return SeekResult::kDone;
    case IPC_SEEK_OUTSIDE_TRACK: return SeekResult::kOutsideTrack;
    case IPC_SEEK_STOPPED: return SeekResult::kStopped;
    // And a player that cannot seek this way at all.
    default: return SeekResult::kNotSeekable;
  }
}

void PlayerClient::Add(const std::string& path) const {
  // The size counts the closing zero: 14 for "/music/a.flac". The struct only points at path's
  // text, which is enough because SendMessage returns after the player has handled it.
  COPYDATASTRUCT data{IPC_PLAYFILE, static_cast<std::uint32_t>(path.size() + 1), path.c_str()};
  platform::SendMessage(player_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void PlayerClient::Delete(std::size_t index) const {
  const HWND editor = EditorWindow();
  if (editor == nullptr) return;
  // The editor takes the operation in wParam and the index in lParam, the other way round from Op.
  platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, static_cast<LPARAM>(index));
}

void PlayerClient::Clear() const { Op(IPC_DELETE); }

bool PlayerClient::Move(int from, int to) const {
  playlistMoveStruct move{from, to};
  return Op(IPC_MOVEPLAYLISTENTRY, reinterpret_cast<WPARAM>(&move)) == 1;
}

// Asks first without a buffer, to learn the size, then again with one of that size. When the first
// answer is not ready, *bytes is left untouched, so go by the status before using it.
EntryArt PlayerClient::Art(int index, std::string* bytes) const {
  artInfoStruct info{};
  info.index = index;
  EntryArt art;
  art.status = Op(IPC_GET_ART, reinterpret_cast<WPARAM>(&info));
  if (art.status != kArtReady) return art;
  info.mimeType[sizeof info.mimeType - 1] = '\0';
  art.mime_type = info.mimeType;
  art.stamp = info.stamp;
  art.size = info.size;
  if (bytes == nullptr) return art;
  bytes->resize(info.size);
  info.data = bytes->data();
  info.capacity = bytes->size();
  art.status = Op(IPC_GET_ART, reinterpret_cast<WPARAM>(&info));
  // The picture changed between the two questions (read again): the bytes
  // are the second answer's, so their size and stamp are too.
  if (art.status != kArtReady || info.size != bytes->size()) {
    // If 4000 bytes were announced and the second answer says 5000, the buffer does not hold the
    // picture: it is emptied and the status becomes pending, which tells the caller to ask again.
    bytes->clear();
    if (art.status == kArtReady) art.status = kArtPending;
    return art;
  }
  art.stamp = info.stamp;
  return art;
}

}  // namespace sdk
