#include "host/player/player.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "host/library/add_path.h"
#include "host/output/null_output.h"
#include "host/player/file_info.h"
#include "platform/window.h"
#include "sdk/change_notice.h"
#include "sdk/player_operations.h"

namespace host {
namespace {

std::uint32_t SeedOrRandom(std::uint32_t seed) {
  if (seed != 0) return seed;
  std::random_device device;
  return device();
}

std::unique_ptr<Output> OutputOrNull(std::unique_ptr<Output> output,
                                     platform::MessageLoop& loop) {
  if (output) return output;
  return std::make_unique<NullOutput>(loop);
}

}  // namespace

Player::Player(platform::MessageLoop& loop, PlayerOptions options)
    : output_(OutputOrNull(std::move(options.output), loop)),
      on_close_(std::move(options.on_close)),
      tags_(options.tag_reader ? std::move(options.tag_reader) : TagCache::Reader(ReadTrackInfo)),
      playlist_(SeedOrRandom(options.shuffle_seed)),
      editor_([this](LPARAM index) { return DeleteEntry(index); }),
      main_window_(platform::CreateWindow(&Player::Procedure, this)) {
  output_->SetVolume(volume_);
  // The workers post to the window by its handle: a post to a window gone
  // is dropped, so they may outlive the player.
  HWND window = main_window_;
  if (options.read_tags_ahead) {
    tags_.EnableReadAhead([window] { platform::PostMessage(window, kTagsReadMessage, 0, 0); });
  }
  if (options.add_in_background) {
    add_queue_ = std::make_unique<AddQueue>(
        [window] { platform::PostMessage(window, kEntriesFoundMessage, 0, 0); });
  }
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
  output_->Stop();
  if (t_last.player == this) t_last = LastAnswered();
  platform::DestroyWindow(main_window_);
}

std::size_t Player::AddPath(const std::string& path) {
  return AppendEntries(ExpandAddedPath(path, Playlist::kMaxEntries - playlist_.size()));
}

std::size_t Player::AppendEntries(std::vector<std::string> entries) {
  std::size_t added = 0;
  for (std::string& entry : entries) {
    if (!playlist_.Append(std::move(entry))) break;
    ++added;
  }
  if (added > 0) Changed(sdk::kChangedPlaylist);
  if (tags_.reads_ahead() && added > 0) {
    // Copied once the entries are in: copying while appending puts each
    // copy between the entries' own texts, and the pages then run measurably
    // slower through the memory they read.
    std::vector<std::string> names;
    names.reserve(added);
    for (std::size_t i = playlist_.size() - added; i < playlist_.size(); ++i) {
      names.push_back(playlist_.at(i));
    }
    tags_.ReadAhead(std::move(names));
  }
  return added;
}

void Player::TakeEntriesFound() {
  if (!add_queue_) return;
  bool more = false;
  AppendEntries(add_queue_->Take(kEntriesPerMessage, &more));
  if (more) platform::PostMessage(main_window_, kEntriesFoundMessage, 0, 0);
}

void Player::TakeExpansionIfQuick() {
  if (!add_queue_->WaitUntilExpanded(kQuickExpansion)) return;
  bool more = true;
  while (more) AppendEntries(add_queue_->Take(Playlist::kMaxEntries, &more));
}

void Player::TakeTagsRead() {
  // Whatever Collect takes in now: a page's question may have taken the
  // playing file's read in before this notice came, and what it took in is
  // news to whoever shows the rows all the same.
  tags_.Collect();
  Changed(sdk::kChangedTags);
  if (!playing_length_unknown_ || state_ == State::kStopped) return;
  const TrackInfo& info = EntryTrack(playing_entry_);
  if (&info == &TagCache::unknown()) return;
  playing_length_unknown_ = false;
  if (info.length_ms >= 0) output_->SetLength(info.length_ms);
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
    case WM_USER:
      return HandleOperation(lparam, wparam);
    case WM_COMMAND:
      HandleButton(LowWord(wparam));
      return 0;
    case WM_COPYDATA:
      return HandleCopyData(lparam);
    case kTrackEndedMessage:
      AnnounceEndOfTrack(wparam, lparam == kTrackFailed);
      return 0;
    case kTagsReadMessage:
      TakeTagsRead();
      return 0;
    case kEntriesFoundMessage:
      TakeEntriesFound();
      return 0;
    case kChangesMessage:
      AnnounceChanges();
      return 0;
    case WM_WA_MPEG_EOF:
      HandleEndOfTrack(wparam);
      return 0;
    case WM_CLOSE:
      if (on_close_) on_close_();
      return 0;
    default:
      return 0;
  }
}

LRESULT Player::HandleOperation(LPARAM operation, WPARAM argument) {
  // What a playlist page asks for each song, ahead of the rest.
  if (operation == IPC_GET_EXTENDED_FILE_INFO) {
    if (argument == 0) return 0;
    return AnswerExtendedFileInfo(*reinterpret_cast<const extendedFileInfoStruct*>(argument),
                                  [this](const char* name) -> const TrackInfo& { return TrackOf(name); });
  }
  if (operation == IPC_GETPLAYLISTFILE) return FileName(argument);
  switch (operation) {
    case IPC_DELETE:
      ClearPlaylist();
      return 0;
    case IPC_ISPLAYING:
      return state_ == State::kPlaying ? 1 : state_ == State::kPaused ? 3 : 0;
    case IPC_GETOUTPUTTIME:
      return OutputTime(argument);
    case IPC_JUMPTOTIME:
      return JumpToTime(argument);
    case IPC_SETPLAYLISTPOS:
      if (argument != playlist_.position() && playlist_.SetPosition(argument)) {
        Changed(sdk::kChangedPosition);
      }
      return 0;
    case IPC_SETVOLUME:
      return SetVolume(argument);
    case IPC_GETLISTLENGTH:
      return static_cast<LRESULT>(playlist_.size());
    case IPC_GETLISTPOS:
      return static_cast<LRESULT>(playlist_.position());
    case IPC_GET_SHUFFLE:
      return playlist_.shuffle() ? 1 : 0;
    case IPC_GET_REPEAT:
      return repeat_ ? 1 : 0;
    case IPC_GETWND:
      return argument == IPC_GETWND_PE ? reinterpret_cast<LRESULT>(editor_.window()) : 0;
    case IPC_GET_BASIC_FILE_INFO:
      if (argument == 0) return 0;
      return AnswerBasicFileInfo(*reinterpret_cast<basicFileInfoStruct*>(argument),
                                 [this](const char* name) -> const TrackInfo& { return TrackOf(name); });
    default:
      return 0;
  }
}

LRESULT Player::HandleCopyData(LPARAM lparam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  if (data == nullptr || data->dwData != IPC_PLAYFILE) return 0;
  if (data->lpData == nullptr || data->cbData == 0) return 1;
  // The name ends at its terminator, and never beyond the bytes the sender
  // said it gave.
  const char* text = static_cast<const char*>(data->lpData);
  std::string path(text, strnlen(text, data->cbData));
  // A scan or a playlist file goes to the background, and so does a song
  // added while one is under way, to keep the order the paths came in.
  if (add_queue_ && (add_queue_->busy() || AddingReadsFiles(path))) {
    add_queue_->Add(std::move(path), Playlist::kMaxEntries);
    TakeExpansionIfQuick();
    return 1;
  }
  AddPath(path);
  return 1;
}

void Player::HandleButton(unsigned button) {
  switch (button) {
    case WINAMP_BUTTON1: Previous(); break;
    case WINAMP_BUTTON2: Play(); break;
    case WINAMP_BUTTON3: Pause(); break;
    case WINAMP_BUTTON4: Stop(); break;
    case WINAMP_BUTTON5: Next(); break;
    case WINAMP_FILE_REPEAT:
      repeat_ = !repeat_;
      Changed(sdk::kChangedToggles);
      break;
    case WINAMP_FILE_SHUFFLE:
      playlist_.SetShuffle(!playlist_.shuffle());
      Changed(sdk::kChangedToggles);
      break;
    default: break;
  }
}

void Player::Changed(WPARAM changes) {
  // One notice a round: the first change asks for it, the others join it.
  // A post to a window gone is dropped, so a player destroyed meanwhile
  // announces nothing.
  if (pending_changes_ == 0) platform::PostMessage(main_window_, kChangesMessage, 0, 0);
  pending_changes_ |= changes;
}

void Player::AnnounceChanges() {
  const WPARAM changes = pending_changes_;
  if (changes == 0) return;
  // Cleared first: what a procedure over the window changes as the notice
  // passes goes into the next one.
  pending_changes_ = 0;
  platform::SendMessage(main_window_, WM_PLAYER_CHANGED, changes, 0);
}

void Player::PositionMayHaveChanged(std::size_t was_position) {
  if (playlist_.position() != was_position) Changed(sdk::kChangedPosition);
}

void Player::AnnounceEndOfTrack(WPARAM serial, bool failed) {
  // A request served between the end and this moment may have stopped the
  // track or started another: the notice of a track no longer playing would
  // make whatever watches for it act on a track that is gone (play the next
  // queued song over the one just chosen, or start playing after a stop).
  if (state_ == State::kStopped || serial != serial_) return;
  if (!failed) {
    failed_in_a_row_ = 0;
  } else if (++failed_in_a_row_ >= playlist_.size()) {
    // Every entry in turn failed: going round again, with repeat or a
    // plug-in's advance, would fail as fast as the files can be opened.
    Stop();
    return;
  }
  platform::SendMessage(main_window_, WM_WA_MPEG_EOF, serial, 0);
}

void Player::HandleEndOfTrack(WPARAM serial) {
  if (state_ == State::kStopped) return;
  if (serial != 0 && serial != serial_) return;
  Next();
}

void Player::Play() {
  if (playlist_.empty()) return;
  if (state_ == State::kPaused && playing_entry_ == playlist_.position()) {
    output_->Resume();
    state_ = State::kPlaying;
    Changed(sdk::kChangedTransport);
    return;
  }
  StartEntry(playlist_.position());
}

void Player::Pause() {
  if (state_ == State::kPlaying) {
    output_->Pause();
    state_ = State::kPaused;
    Changed(sdk::kChangedTransport);
  } else if (state_ == State::kPaused) {
    output_->Resume();
    state_ = State::kPlaying;
    Changed(sdk::kChangedTransport);
  }
}

void Player::Stop() {
  failed_in_a_row_ = 0;
  output_->Stop();
  if (state_ != State::kStopped) Changed(sdk::kChangedTransport);
  state_ = State::kStopped;
  playing_entry_ = kNoEntry;
}

void Player::Next() {
  if (playlist_.empty()) return;
  const std::size_t was_position = playlist_.position();
  if (!playlist_.MoveNext(repeat_)) {
    if (state_ != State::kStopped) Stop();
    return;
  }
  PositionMayHaveChanged(was_position);
  if (state_ != State::kStopped) StartEntry(playlist_.position());
}

void Player::Previous() {
  if (playlist_.empty()) return;
  const std::size_t was_position = playlist_.position();
  playlist_.MovePrevious(repeat_);
  PositionMayHaveChanged(was_position);
  if (state_ != State::kStopped) StartEntry(playlist_.position());
}

void Player::StartEntry(std::size_t index) {
  // A track that got to play breaks a run of failures as much as one that
  // played to its end.
  if (state_ != State::kStopped && output_->PositionMs() > 0) failed_in_a_row_ = 0;
  const std::string& path = playlist_.at(index);
  const TrackInfo& info = EntryTrack(index);
  playing_length_unknown_ = &info == &TagCache::unknown();
  const std::int64_t length_ms = info.length_ms;
  ++serial_;
  if (serial_ == 0) serial_ = 1;  // 0 is the serial of notices from elsewhere
  const WPARAM serial = serial_;
  HWND window = main_window_;
  output_->Play(path, length_ms, [window, serial](Output::TrackEnd how) {
    // Posted, not handled here: the end is announced from the loop, where
    // whatever is installed over the main window sees the notice first.
    platform::PostMessage(window, kTrackEndedMessage, serial,
                          how == Output::TrackEnd::kFailed ? kTrackFailed : 0);
  });
  state_ = State::kPlaying;
  playing_entry_ = index;
  Changed(sdk::kChangedTransport);
}

bool Player::DeleteEntry(LPARAM index) {
  if (index < 0 || static_cast<std::size_t>(index) >= playlist_.size()) return false;
  const auto entry = static_cast<std::size_t>(index);
  const bool playing_gone = state_ != State::kStopped && entry == playing_entry_;
  // Deleting an entry before the current one moves the current index down;
  // deleting the current one makes another entry current.
  const bool current_moves = entry <= playlist_.position();
  playlist_.Erase(entry);
  Changed(current_moves ? sdk::kChangedPlaylist | sdk::kChangedPosition : sdk::kChangedPlaylist);
  if (playing_gone) {
    Stop();
  } else if (state_ != State::kStopped && entry < playing_entry_) {
    --playing_entry_;
  }
  return true;
}

void Player::ClearPlaylist() {
  Stop();
  if (add_queue_) add_queue_->Cancel();
  const bool had_entries = !playlist_.empty();
  playlist_.Clear();
  if (had_entries) Changed(sdk::kChangedPlaylist | sdk::kChangedPosition);
}

LRESULT Player::SetVolume(WPARAM argument) {
  const auto value = static_cast<LPARAM>(argument);
  // -666 asks; it may come sign-extended or as a 32-bit value.
  if (value == IPC_SETVOLUME_QUERY || static_cast<std::int32_t>(argument) == IPC_SETVOLUME_QUERY) {
    return volume_;
  }
  const int volume = static_cast<int>(std::clamp<LPARAM>(value, 0, kMaxVolume));
  if (volume != volume_) Changed(sdk::kChangedVolume);
  volume_ = volume;
  output_->SetVolume(volume_);
  return volume_;
}

LRESULT Player::OutputTime(WPARAM mode) {
  if (mode == 0) return static_cast<LRESULT>(state_ == State::kStopped ? 0 : output_->PositionMs());
  if (mode != 1 && mode != 2) return -1;
  const std::size_t entry = state_ != State::kStopped ? playing_entry_ : playlist_.position();
  if (entry >= playlist_.size()) return -1;
  const TrackInfo& info = EntryTrack(entry);
  if (info.length_ms < 0) return -1;
  return mode == 1 ? info.length_ms / 1000 : info.length_ms;
}

LRESULT Player::JumpToTime(WPARAM position_ms) {
  if (state_ == State::kStopped) return -1;
  // A negative time may come sign-extended; it means the beginning.
  const auto wanted = std::max<LPARAM>(0, static_cast<LPARAM>(position_ms));
  const std::int64_t length_ms = EntryTrack(playing_entry_).length_ms;
  output_->Seek(wanted);
  Changed(sdk::kChangedTransport);
  return length_ms >= 0 && wanted >= length_ms ? 1 : 0;
}

LRESULT Player::FileName(WPARAM index) {
  if (index >= playlist_.size()) return 0;
  const std::string& path = playlist_.at(index);
  last_named_ = {path.c_str(), &path, &playlist_.tag_slot(index), playlist_.generation()};
  return reinterpret_cast<LRESULT>(path.c_str());
}

const TrackInfo& Player::TrackOf(const char* filename) {
  // With no entry added or removed since, the text handed out is still that
  // entry's own name at its own address. Comparing addresses alone would not
  // do: after a change, another name can sit where this one was.
  if (filename == last_named_.text && last_named_.generation == playlist_.generation()) {
    return tags_.Lookup(*last_named_.path, *last_named_.tags);
  }
  return tags_.Lookup(filename);
}

const TrackInfo& Player::EntryTrack(std::size_t index) {
  return tags_.Lookup(playlist_.at(index), playlist_.tag_slot(index));
}

}  // namespace host
