#include "host/player/player_core.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <random>
#include <utility>

#include "host/library/add_path.h"
#include "host/output/null_output.h"
#include "host/player/file_info.h"
#include "sdk/change_notice.h"

namespace host {
namespace {

std::uint32_t SeedOrRandom(std::uint32_t seed) {
  if (seed != 0) return seed;
  std::random_device device;
  return device();
}

std::unique_ptr<Output> OutputOrNull(std::unique_ptr<Output> output, platform::MessageLoop& loop) {
  if (output) return output;
  return std::make_unique<NullOutput>(loop);
}

}  // namespace

PlayerCore::PlayerCore(platform::MessageLoop& loop, PlayerOptions& options, PlayerCoreHooks hooks)
    : hooks_(std::move(hooks)),
      output_(OutputOrNull(std::move(options.output), loop)),
      tags_(options.tag_reader ? std::move(options.tag_reader) : TagCache::Reader(ReadTrackInfo)),
      art_([](const std::string& path) { return ReadPicture(path, kMaxArtBytes); },
           hooks_.art_waiting),
      playlist_(SeedOrRandom(options.shuffle_seed)) {
  output_->SetVolume(volume_);
  if (options.read_tags_ahead) tags_.EnableReadAhead(hooks_.tags_waiting);
  if (options.add_in_background) add_queue_ = std::make_unique<AddQueue>(hooks_.entries_waiting);
}

PlayerCore::~PlayerCore() { output_->Stop(); }

std::size_t PlayerCore::AddPath(const std::string& path) {
  return AppendEntries(ExpandAddedPath(path, Playlist::kMaxEntries - playlist_.size()));
}

void PlayerCore::Add(std::string path) {
  // A scan or a playlist file goes to the background, and so does a song
  // added while one is under way, to keep the order the paths came in.
  if (add_queue_ && (add_queue_->busy() || AddingReadsFiles(path))) {
    add_queue_->Add(std::move(path), Playlist::kMaxEntries);
    TakeExpansionIfQuick();
    return;
  }
  AddPath(path);
}

std::size_t PlayerCore::AppendEntries(std::vector<std::string> entries) {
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

void PlayerCore::TakeEntriesFound() {
  if (!add_queue_) return;
  bool more = false;
  AppendEntries(add_queue_->Take(kEntriesPerMessage, &more));
  if (more) hooks_.entries_waiting();
}

void PlayerCore::TakeExpansionIfQuick() {
  if (!add_queue_->WaitUntilExpanded(kQuickExpansion)) return;
  bool more = true;
  while (more) AppendEntries(add_queue_->Take(Playlist::kMaxEntries, &more));
}

LRESULT PlayerCore::ArtOf(artInfoStruct& info) {
  if (info.index < 0 || static_cast<std::size_t>(info.index) >= playlist_.size()) {
    return kArtBadIndex;
  }
  const ArtCache::Found found = art_.Find(playlist_.at(static_cast<std::size_t>(info.index)));
  if (found.status == ArtCache::Availability::kPending) return kArtPending;
  if (found.status == ArtCache::Availability::kNone) return kArtNone;
  const std::string& bytes = found.picture->bytes;
  info.size = bytes.size();
  info.stamp = found.stamp;
  std::snprintf(info.mimeType, sizeof info.mimeType, "%s", found.picture->mime_type);
  if (info.data != nullptr && info.capacity >= bytes.size()) {
    std::memcpy(info.data, bytes.data(), bytes.size());
  }
  return kArtReady;
}

void PlayerCore::TakeArtRead() {
  if (art_.Collect()) Changed(sdk::kChangedArt);
}

void PlayerCore::TakeTagsRead() {
  // Whatever Collect takes in now: a page's question may have taken the
  // playing file's read in before this report came, and what it took in is
  // news to whoever shows the rows all the same.
  tags_.Collect();
  Changed(sdk::kChangedTags);
  if (!playing_length_unknown_ || state_ == State::kStopped) return;
  const TrackInfo& info = EntryTrack(playing_entry_);
  if (&info == &TagCache::unknown()) return;
  playing_length_unknown_ = false;
  if (info.length_ms >= 0) output_->SetLength(info.length_ms);
}

void PlayerCore::ToggleRepeat() {
  repeat_ = !repeat_;
  Changed(sdk::kChangedToggles);
}

void PlayerCore::ToggleShuffle() {
  playlist_.SetShuffle(!playlist_.shuffle());
  Changed(sdk::kChangedToggles);
}

void PlayerCore::SetPosition(std::size_t index) {
  if (index != playlist_.position() && playlist_.SetPosition(index)) Changed(sdk::kChangedPosition);
}

void PlayerCore::Changed(WPARAM changes) {
  // One report until the changes are taken: the others join it.
  const bool first = changes_ == 0;
  changes_ |= changes;
  if (first) hooks_.changes_pending();
}

void PlayerCore::PositionMayHaveChanged(std::size_t was_position) {
  if (playlist_.position() != was_position) Changed(sdk::kChangedPosition);
}

void PlayerCore::TrackEnded(WPARAM serial, bool failed) {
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
  hooks_.announce_end(serial);
}

void PlayerCore::EndOfTrack(WPARAM serial) {
  if (state_ == State::kStopped) return;
  if (serial != 0 && serial != serial_) return;
  Next();
}

void PlayerCore::Play() {
  if (playlist_.empty()) return;
  if (state_ == State::kPaused && playing_entry_ == playlist_.position()) {
    output_->Resume();
    state_ = State::kPlaying;
    Changed(sdk::kChangedTransport);
    return;
  }
  StartEntry(playlist_.position());
}

void PlayerCore::Pause() {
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

void PlayerCore::Stop() {
  failed_in_a_row_ = 0;
  output_->Stop();
  if (state_ != State::kStopped) Changed(sdk::kChangedTransport);
  state_ = State::kStopped;
  playing_entry_ = kNoEntry;
}

void PlayerCore::Next() {
  if (playlist_.empty()) return;
  const std::size_t was_position = playlist_.position();
  if (!playlist_.MoveNext(repeat_)) {
    if (state_ != State::kStopped) Stop();
    return;
  }
  PositionMayHaveChanged(was_position);
  if (state_ != State::kStopped) StartEntry(playlist_.position());
}

void PlayerCore::Previous() {
  if (playlist_.empty()) return;
  const std::size_t was_position = playlist_.position();
  playlist_.MovePrevious(repeat_);
  PositionMayHaveChanged(was_position);
  if (state_ != State::kStopped) StartEntry(playlist_.position());
}

void PlayerCore::StartEntry(std::size_t index) {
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
  output_->Play(path, length_ms, [ended = hooks_.track_ended, serial](Output::TrackEnd how) {
    ended(serial, how == Output::TrackEnd::kFailed);
  });
  state_ = State::kPlaying;
  playing_entry_ = index;
  Changed(sdk::kChangedTransport);
}

bool PlayerCore::DeleteEntry(LPARAM index) {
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

void PlayerCore::Clear() {
  Stop();
  if (add_queue_) add_queue_->Cancel();
  const bool had_entries = !playlist_.empty();
  playlist_.Clear();
  if (had_entries) Changed(sdk::kChangedPlaylist | sdk::kChangedPosition);
}

int PlayerCore::SetVolume(LPARAM value) {
  const int volume = static_cast<int>(std::clamp<LPARAM>(value, 0, kMaxVolume));
  if (volume != volume_) Changed(sdk::kChangedVolume);
  volume_ = volume;
  output_->SetVolume(volume_);
  return volume_;
}

std::int64_t PlayerCore::ElapsedMs() const {
  return state_ == State::kStopped ? 0 : output_->PositionMs();
}

std::int64_t PlayerCore::TrackLengthMs() {
  const std::size_t entry = state_ != State::kStopped ? playing_entry_ : playlist_.position();
  if (entry >= playlist_.size()) return -1;
  const TrackInfo& info = EntryTrack(entry);
  return info.length_ms < 0 ? -1 : info.length_ms;
}

int PlayerCore::JumpToTime(LPARAM ms) {
  if (state_ == State::kStopped) return -1;
  // A negative time means the beginning.
  const auto wanted = std::max<LPARAM>(0, ms);
  const std::int64_t length_ms = EntryTrack(playing_entry_).length_ms;
  output_->Seek(wanted);
  Changed(sdk::kChangedTransport);
  return length_ms >= 0 && wanted >= length_ms ? 1 : 0;
}

const TrackInfo& PlayerCore::EntryTrack(std::size_t index) {
  return tags_.Lookup(playlist_.at(index), playlist_.tag_slot(index));
}

}  // namespace host
