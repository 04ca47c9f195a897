#include "host/player/player.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "host/player/entry_fields.h"
#include "host/player/file_info.h"
#include "host/player/library_answers.h"
#include "platform/window.h"
#include "sdk/change_notice.h"
#include "sdk/player_operations.h"

namespace host {

Player::Player(platform::MessageLoop& loop, PlayerOptions options)
    : on_close_(std::move(options.on_close)),
      main_window_(platform::CreateWindow(&Player::Procedure, this)),
      core_(loop, options, Hooks()),
      editor_([this](LPARAM index) { return core_.DeleteEntry(index); }) {}

PlayerCoreHooks Player::Hooks() {
  // By the window's handle: a post to a window gone is dropped, so the
  // workers and the output may outlive the player.
  HWND window = main_window_;
  PlayerCoreHooks hooks;
  hooks.track_ended = [window](WPARAM serial, bool failed) {
    // Posted, not handled here: the end is announced from the loop, where
    // whatever is installed over the main window sees the notice first.
    platform::PostMessage(window, kTrackEndedMessage, serial, failed ? kTrackFailed : 0);
  };
  hooks.tags_waiting = [window] { platform::PostMessage(window, kTagsReadMessage, 0, 0); };
  hooks.entries_waiting = [window] { platform::PostMessage(window, kEntriesFoundMessage, 0, 0); };
  hooks.art_waiting = [window] { platform::PostMessage(window, kArtReadMessage, 0, 0); };
  // One notice a round: the first change asks for it, the others join it.
  hooks.changes_pending = [window] { platform::PostMessage(window, kChangesMessage, 0, 0); };
  hooks.announce_end = [window](WPARAM serial) {
    platform::SendMessage(window, WM_WA_MPEG_EOF, serial, 0);
  };
  // Through the window, so that a plug-in's hook answers with its choice.
  hooks.ask_next = [window] {
    return platform::SendMessage(window, WM_USER, 0, IPC_GET_NEXT_ENTRY);
  };
  hooks.track_started = [window](WPARAM serial) {
    platform::PostMessage(window, kTrackStartedMessage, serial, 0);
  };
  return hooks;
}

namespace {

// The window whose player answered last on this thread, and that player. A
// playlist page asks the player tens of thousands of questions in a row, and
// finding the window's record for each costs about as much as the answer.
// Window handles are never reused, so a handle kept here names no other
// window later; a player clears it when it goes.
struct LastAnswered {
  HWND window = nullptr;
  Player* player = nullptr;
};
thread_local LastAnswered t_last;

}  // namespace

Player::~Player() {
  core_.Stop();
  if (t_last.player == this) t_last = LastAnswered();
  platform::DestroyWindow(main_window_);
}

LRESULT Player::Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Only tail calls here, so the way for the window answered last stays a
  // handful of instructions.
  const LastAnswered& last = t_last;
  if (hwnd != last.window || hwnd == nullptr) return FindAndHandle(hwnd, msg, wparam, lparam);
  // The player operations first: a page asks nothing else, many thousand times.
  if (msg == WM_USER) return last.player->HandleOperation(lparam, wparam);
  return last.player->Handle(msg, wparam, lparam);
}

LRESULT Player::FindAndHandle(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* player = static_cast<Player*>(platform::GetWindowUserData(hwnd));
  if (player == nullptr) return 0;
  t_last = {hwnd, player};
  return player->Handle(msg, wparam, lparam);
}

LRESULT Player::Handle(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_USER: return HandleOperation(lparam, wparam);
    case WM_COMMAND: HandleButton(LowWord(wparam)); return 0;
    case WM_COPYDATA: return HandleCopyData(lparam);
    case kTrackEndedMessage: core_.TrackEnded(wparam, lparam == kTrackFailed); return 0;
    case kTrackStartedMessage: core_.TrackStarted(wparam); return 0;
    case kTagsReadMessage: core_.TakeTagsRead(); return 0;
    case kArtReadMessage: core_.TakeArtRead(); return 0;
    case kEntriesFoundMessage: core_.TakeEntriesFound(); return 0;
    case kChangesMessage: AnnounceChanges(); return 0;
    case WM_WA_MPEG_EOF: core_.EndOfTrack(wparam); return 0;
    case WM_CLOSE:
      if (on_close_) on_close_();
      return 0;
    default: return 0;
  }
}

LRESULT Player::HandleOperation(LPARAM operation, WPARAM argument) {
  // What a playlist page asks for each song, ahead of the rest.
  if (operation == IPC_GET_EXTENDED_FILE_INFO) {
    if (argument == 0) return 0;
    return AnswerExtendedFileInfo(
        *reinterpret_cast<const extendedFileInfoStruct*>(argument),
        [this](const char* name) -> const TrackInfo& { return core_.TrackOf(name); });
  }
  if (operation == IPC_GETPLAYLISTFILE) return reinterpret_cast<LRESULT>(core_.FileName(argument));
  switch (operation) {
    case IPC_DELETE: core_.Clear(); return 0;
    case IPC_ISPLAYING:
      return core_.state() == PlayerCore::State::kPlaying  ? 1
             : core_.state() == PlayerCore::State::kPaused ? 3
                                                           : 0;
    case IPC_GETOUTPUTTIME: return OutputTime(argument);
    case IPC_JUMPTOTIME:
      // A negative time may come sign-extended.
      return core_.JumpToTime(static_cast<LPARAM>(argument));
    case IPC_SEEKWITHINTRACK: return SeekWithin(argument);
    case IPC_GETPLAYLISTGENERATION: return static_cast<LRESULT>(core_.playlist_generation());
    case IPC_MOVEPLAYLISTENTRY: {
      if (argument == 0) return 0;
      const auto& move = *reinterpret_cast<const playlistMoveStruct*>(argument);
      return core_.MoveEntry(move.from, move.to) ? 1 : 0;
    }
    case IPC_SETPLAYLISTPOS: core_.SetPosition(argument); return 0;
    case IPC_SETVOLUME: return SetVolume(argument);
    case IPC_GETLISTLENGTH: return static_cast<LRESULT>(core_.length());
    case IPC_GETLISTPOS: return static_cast<LRESULT>(core_.position());
    case IPC_GET_SHUFFLE: return core_.shuffle() ? 1 : 0;
    case IPC_GET_REPEAT: return core_.repeat() ? 1 : 0;
    case IPC_GET_NEXT_ENTRY: {
      const std::optional<std::size_t> next = core_.EntryAfter(argument);
      return next ? static_cast<LRESULT>(*next) : -1;
    }
    case IPC_GETWND:
      return argument == IPC_GETWND_PE ? reinterpret_cast<LRESULT>(editor_.window()) : 0;
    case IPC_GET_ART:
      if (argument == 0) return kArtBadIndex;
      return core_.ArtOf(*reinterpret_cast<artInfoStruct*>(argument));
    case IPC_GET_BASIC_FILE_INFO:
      if (argument == 0) return 0;
      return AnswerBasicFileInfo(
          *reinterpret_cast<basicFileInfoStruct*>(argument),
          [this](const char* name) -> const TrackInfo& { return core_.TrackOf(name); });
    case IPC_GET_ENTRY_FIELDS:
      if (argument == 0) return 0;
      return AnswerEntryFields(core_, *reinterpret_cast<entryFieldsBlock*>(argument));
    default: return IsLibraryOperation(operation) ? HandleLibrary(operation, argument) : 0;
  }
}

LRESULT Player::HandleLibrary(LPARAM operation, WPARAM argument) {
  if (operation == IPC_LIBRARY_STATE) {
    return AnswerLibraryState(library_, &library_rebuilding_,
                              reinterpret_cast<libraryStateStruct*>(argument));
  }
  if (operation == IPC_LIBRARY_REBUILD) return AnswerLibraryRebuild(library_, &library_rebuilding_);
  if (argument == 0) return 0;
  LibraryQueries* queries = library_ != nullptr ? library_->queries() : nullptr;
  if (operation != IPC_LIBRARY_ADD) {
    return AnswerLibraryQuery(queries, operation, *reinterpret_cast<libraryQueryStruct*>(argument));
  }
  return AnswerLibraryAdd(queries, *reinterpret_cast<libraryAddStruct*>(argument),
                          [this](const std::string& path) -> std::optional<int> {
                            if (!core_.AppendTrack(path)) return std::nullopt;
                            return static_cast<int>(core_.length() - 1);
                          });
}

LRESULT Player::HandleCopyData(LPARAM lparam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  if (data == nullptr || data->dwData != IPC_PLAYFILE) return 0;
  if (data->lpData == nullptr || data->cbData == 0) return 1;
  // The name ends at its terminator, and never beyond the bytes the sender
  // said it gave.
  const char* text = static_cast<const char*>(data->lpData);
  core_.Add(std::string(text, strnlen(text, data->cbData)));
  return 1;
}

void Player::HandleButton(unsigned button) {
  switch (button) {
    case WINAMP_BUTTON1: core_.Previous(); break;
    case WINAMP_BUTTON2: core_.Play(); break;
    case WINAMP_BUTTON3: core_.Pause(); break;
    case WINAMP_BUTTON4: core_.Stop(); break;
    case WINAMP_BUTTON5: core_.Next(); break;
    case WINAMP_FILE_REPEAT: core_.ToggleRepeat(); break;
    case WINAMP_FILE_SHUFFLE: core_.ToggleShuffle(); break;
    default: break;
  }
}

void Player::AnnounceChanges() {
  // Taken first: what a procedure over the window changes as the notice
  // passes goes into the next one.
  const WPARAM changes = core_.TakeChanges();
  if (changes == 0) return;
  platform::SendMessage(main_window_, WM_PLAYER_CHANGED, changes, 0);
}

LRESULT Player::SetVolume(WPARAM argument) {
  const auto value = static_cast<LPARAM>(argument);
  // -666 asks; it may come sign-extended or as a 32-bit value.
  if (value == IPC_SETVOLUME_QUERY || static_cast<std::int32_t>(argument) == IPC_SETVOLUME_QUERY) {
    return core_.volume();
  }
  return core_.SetVolume(value);
}

LRESULT Player::SeekWithin(WPARAM argument) {
  // A negative time may come sign-extended.
  switch (core_.SeekWithin(static_cast<LPARAM>(argument))) {
    case PlayerCore::SeekAnswer::kDone: return IPC_SEEK_DONE;
    case PlayerCore::SeekAnswer::kOutsideTrack: return IPC_SEEK_OUTSIDE_TRACK;
    case PlayerCore::SeekAnswer::kNotSeekable: return IPC_SEEK_NOT_SEEKABLE;
    case PlayerCore::SeekAnswer::kStopped: break;
  }
  return IPC_SEEK_STOPPED;
}

LRESULT Player::OutputTime(WPARAM mode) {
  if (mode == 0) return static_cast<LRESULT>(core_.ElapsedMs());
  if (mode != 1 && mode != 2) return -1;
  const std::int64_t length_ms = core_.TrackLengthMs();
  if (length_ms < 0) return -1;
  return mode == 1 ? length_ms / 1000 : length_ms;
}

}  // namespace host
