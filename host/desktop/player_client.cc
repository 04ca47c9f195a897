/*
 * Translates the front end's calls into messages to the player's window, and the replies into
 * plain values. Op carries the WM_USER operations, with the operation in lparam and its argument
 * in wparam; buttons go as WM_COMMAND and added paths as WM_COPYDATA. Nothing is cached: State and
 * Entry ask again on each call.
 */
#include "host/desktop/player_client.h"

#include "host/desktop/desktop_text.h"
#include "platform/window.h"

namespace host::desktop {
namespace {

// The field buffers of the plug-in's own questions.
constexpr std::size_t kFieldBuffer = 256;

// The answer comes back in buffer, through info. Starting from zeros gives an empty string when
// nothing is written, and the forced last zero limits the result to 255 characters.
std::string Field(HWND player, const char* file, const char* name) {
  char buffer[kFieldBuffer] = {};
  extendedFileInfoStruct info{file, name, buffer, sizeof buffer};
  platform::SendMessage(player, WM_USER, reinterpret_cast<WPARAM>(&info), IPC_GET_EXTENDED_FILE_INFO);
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

}  // namespace

LRESULT PlayerClient::Op(LPARAM operation, WPARAM argument) const {
  return platform::SendMessage(player_, WM_USER, argument, operation);
}

PlayerState PlayerClient::State() const {
  PlayerState state;
  state.status = static_cast<int>(Op(IPC_ISPLAYING));
  state.length = static_cast<std::size_t>(Op(IPC_GETLISTLENGTH));
  state.position = static_cast<std::size_t>(Op(IPC_GETLISTPOS));
  state.elapsed_ms = Op(IPC_GETOUTPUTTIME, 0);
  state.track_ms = Op(IPC_GETOUTPUTTIME, 2);
  state.volume = static_cast<int>(Op(IPC_SETVOLUME, static_cast<WPARAM>(static_cast<LPARAM>(IPC_SETVOLUME_QUERY))));
  state.shuffle = Op(IPC_GET_SHUFFLE) != 0;
  state.repeat = Op(IPC_GET_REPEAT) != 0;
  return state;
}

EntryText PlayerClient::Entry(std::size_t index) const {
  EntryText entry;
  const auto* file = reinterpret_cast<const char*>(Op(IPC_GETPLAYLISTFILE, index));
  if (file == nullptr) return entry;
  // The questions name the file by the very text the player gave, which it
  // answers from that entry's own cache slot.
  entry.artist = Field(player_, file, "artist");
  entry.title = ShownTitle(Field(player_, file, "title"), file);
  entry.album = Field(player_, file, "album");
  basicFileInfoStruct basic{file, 0, -1, nullptr, 0};
  Op(IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&basic));
  // A length still at -1 after the question means unknown. Otherwise seconds become milliseconds,
  // 61 to 61000, widened first so that the product cannot overflow an int.
  entry.length_ms = basic.length < 0 ? -1 : static_cast<std::int64_t>(basic.length) * 1000;
  return entry;
}

void PlayerClient::Press(WPARAM button) const { platform::SendMessage(player_, WM_COMMAND, button, 0); }

void PlayerClient::PlayEntry(std::size_t index) const {
  // The position has to be set first, since the button names no entry.
  Op(IPC_SETPLAYLISTPOS, index);
  Press(WINAMP_BUTTON2);
}

void PlayerClient::SetVolume(int volume) const {
  Op(IPC_SETVOLUME, static_cast<WPARAM>(static_cast<LPARAM>(volume)));
}

void PlayerClient::Seek(std::int64_t ms) const { Op(IPC_JUMPTOTIME, static_cast<WPARAM>(ms < 0 ? 0 : ms)); }

void PlayerClient::Add(const std::string& path) const {
  // The size counts the terminating zero: a 17-character path is sent as 18 bytes.
  COPYDATASTRUCT data{IPC_PLAYFILE, static_cast<std::uint32_t>(path.size() + 1), path.c_str()};
  platform::SendMessage(player_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void PlayerClient::Delete(std::size_t index) const {
  const auto editor = reinterpret_cast<HWND>(Op(IPC_GETWND, IPC_GETWND_PE));
  if (editor != nullptr) platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, static_cast<LPARAM>(index));
}

}  // namespace host::desktop
