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
      loop_(loop),
      output_(OutputOrNull(std::move(options.output), loop)),
      tags_(options.tag_reader ? std::move(options.tag_reader) : TagCache::Reader(ReadTrackInfo)),
      art_([](const std::string& path) { return ReadPicture(path, kMaxArtBytes); },
           hooks_.art_waiting),
      playlist_(SeedOrRandom(options.shuffle_seed)) {
  output_->SetVolume(volume_);
  if (options.read_tags_ahead) tags_.EnableReadAhead(hooks_.tags_waiting);
  if (options.add_in_background) add_queue_ = std::make_unique<AddQueue>(hooks_.entries_waiting);
}

PlayerCore::~PlayerCore() {
  loop_.CancelTimer(prepare_timer_);
  output_->Stop();
}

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
  Reprepare();
}

void PlayerCore::ToggleShuffle() {
  playlist_.SetShuffle(!playlist_.shuffle());
  Changed(sdk::kChangedToggles);
  Reprepare();
}

void PlayerCore::SetPosition(std::size_t index) {
  if (index != playlist_.position() && playlist_.SetPosition(index)) {
    Changed(sdk::kChangedPosition);
    // Within a handover the advance is choosing: its choice decides then.
    if (!handed_over_) Reprepare();
  }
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
  // Ended with its own on_end: what was prepared was not handed over.
  DropPreparation();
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

void PlayerCore::TrackStarted(WPARAM serial) {
  if (state_ == State::kStopped || !prepared_ || prepared_->serial != serial) return;
  loop_.CancelTimer(prepare_timer_);
  prepare_timer_ = 0;
  handed_over_ = std::move(prepared_);
  prepared_.reset();
  failed_in_a_row_ = 0;
  // The track that ended is announced as ever; the advance's choice (a Play
  // or a Next, through the hooks) takes the handed-over play or replaces it.
  announcing_handover_ = true;
  chosen_in_announcement_.reset();
  hooks_.announce_end(serial_);
  announcing_handover_ = false;
  const std::optional<std::size_t> chosen = chosen_in_announcement_;
  chosen_in_announcement_.reset();
  if (!chosen) {
    // Nothing was chosen (or the advance stopped): nothing is to play.
    handed_over_.reset();
    Stop();
  } else if (handed_over_ && *chosen < playlist_.size() && handed_over_->entry == *chosen &&
             playlist_.at(*chosen) == handed_over_->path) {
    AdoptHandedOver(*chosen);
  } else {
    handed_over_.reset();
    StartEntry(*chosen);
  }
}

void PlayerCore::Play() {
  if (playlist_.empty()) return;
  if (state_ == State::kPaused && playing_entry_ == playlist_.position()) {
    output_->Resume();
    state_ = State::kPlaying;
    Changed(sdk::kChangedTransport);
    SchedulePreparation();
    return;
  }
  StartEntry(playlist_.position());
}

void PlayerCore::Pause() {
  if (state_ == State::kPlaying) {
    // The output drops what was prepared; it is asked for again on resuming.
    DropPreparation();
    output_->Pause();
    state_ = State::kPaused;
    Changed(sdk::kChangedTransport);
  } else if (state_ == State::kPaused) {
    output_->Resume();
    state_ = State::kPlaying;
    Changed(sdk::kChangedTransport);
    SchedulePreparation();
  }
}

void PlayerCore::Stop() {
  DropPreparation();
  handed_over_.reset();
  chosen_in_announcement_.reset();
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

WPARAM PlayerCore::NewSerial() {
  ++last_serial_;
  if (last_serial_ == 0) last_serial_ = 1;  // 0 is the serial of notices from elsewhere
  return last_serial_;
}

void PlayerCore::DropPreparation() {
  loop_.CancelTimer(prepare_timer_);
  prepare_timer_ = 0;
  if (prepared_) {
    output_->CancelNext();
    prepared_.reset();
  }
}

void PlayerCore::Reprepare() {
  DropPreparation();
  SchedulePreparation();
}

void PlayerCore::SchedulePreparation() {
  if (state_ != State::kPlaying || handed_over_ || playing_entry_ >= playlist_.size()) return;
  loop_.CancelTimer(prepare_timer_);
  const std::int64_t length_ms = EntryTrack(playing_entry_).length_ms;
  // Late enough that a queue changed meanwhile is still seen, early enough
  // for the output to have the next track at hand before the end.
  const std::int64_t delay_ms =
      length_ms < 0
          ? 0
          : std::max<std::int64_t>(0, length_ms - output_->PositionMs() - kPrepareAheadMs);
  prepare_timer_ = loop_.AddTimer(delay_ms, [this] {
    prepare_timer_ = 0;
    PrepareNext();
  });
}

void PlayerCore::PrepareNext() {
  if (state_ != State::kPlaying || handed_over_) return;
  const LRESULT next = hooks_.ask_next();
  // The answer came through the hooks, which may have changed anything.
  if (state_ != State::kPlaying || handed_over_ || prepared_) return;
  if (next < 0 || static_cast<std::size_t>(next) >= playlist_.size()) return;
  const auto entry = static_cast<std::size_t>(next);
  Prepared prepared{entry, playlist_.at(entry), NewSerial()};
  const TrackInfo& info = EntryTrack(entry);
  const WPARAM serial = prepared.serial;
  prepared_ = std::move(prepared);
  output_->PrepareNext(
      prepared_->path, info.length_ms,
      [ended = hooks_.track_ended, serial](Output::TrackEnd how) {
        ended(serial, how == Output::TrackEnd::kFailed);
      },
      [started = hooks_.track_started, serial] { started(serial); });
}

void PlayerCore::AdoptHandedOver(std::size_t index) {
  const Prepared heard = std::move(*handed_over_);
  handed_over_.reset();
  const TrackInfo& info = EntryTrack(index);
  playing_length_unknown_ = &info == &TagCache::unknown();
  serial_ = heard.serial;
  state_ = State::kPlaying;
  playing_entry_ = index;
  Changed(sdk::kChangedTransport);
  SchedulePreparation();
}

void PlayerCore::StartEntry(std::size_t index) {
  if (announcing_handover_) {
    // Noted; TrackStarted starts it, or plays on when it is the one handed over.
    chosen_in_announcement_ = index;
    state_ = State::kPlaying;
    playing_entry_ = index;
    return;
  }
  DropPreparation();
  // A track that got to play breaks a run of failures as much as one that
  // played to its end.
  if (state_ != State::kStopped && output_->PositionMs() > 0) failed_in_a_row_ = 0;
  const std::string& path = playlist_.at(index);
  const TrackInfo& info = EntryTrack(index);
  playing_length_unknown_ = &info == &TagCache::unknown();
  const std::int64_t length_ms = info.length_ms;
  serial_ = NewSerial();
  const WPARAM serial = serial_;
  output_->Play(path, length_ms, [ended = hooks_.track_ended, serial](Output::TrackEnd how) {
    ended(serial, how == Output::TrackEnd::kFailed);
  });
  state_ = State::kPlaying;
  playing_entry_ = index;
  Changed(sdk::kChangedTransport);
  SchedulePreparation();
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
    return true;
  }
  if (state_ != State::kStopped && entry < playing_entry_) --playing_entry_;
  // The entry prepared may have moved or gone.
  if (prepared_) Reprepare();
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
  // The output drops what was prepared; asked for again from the new time.
  DropPreparation();
  output_->Seek(wanted);
  Changed(sdk::kChangedTransport);
  if (state_ == State::kPlaying) SchedulePreparation();
  return length_ms >= 0 && wanted >= length_ms ? 1 : 0;
}

PlayerCore::SeekAnswer PlayerCore::SeekWithin(LPARAM ms) {
  if (state_ == State::kStopped) return SeekAnswer::kStopped;
  if (!output_->CanSeek()) return SeekAnswer::kNotSeekable;
  const std::int64_t length_ms = EntryTrack(playing_entry_).length_ms;
  if (ms < 0 || (length_ms >= 0 && ms >= length_ms)) return SeekAnswer::kOutsideTrack;
  output_->Seek(ms);
  Changed(sdk::kChangedTransport);
  return SeekAnswer::kDone;
}

bool PlayerCore::MoveEntry(LPARAM from, LPARAM to) {
  const std::size_t size = playlist_.size();
  if (from < 0 || to < 0 || static_cast<std::size_t>(from) >= size ||
      static_cast<std::size_t>(to) >= size) {
    return false;
  }
  if (from == to) return true;
  const std::size_t was_position = playlist_.position();
  const auto moved_from = static_cast<std::size_t>(from);
  const auto moved_to = static_cast<std::size_t>(to);
  playlist_.Move(moved_from, moved_to);
  // The playing entry is the same song at its new index: it plays on.
  if (playing_entry_ != kNoEntry) playing_entry_ = MovedIndex(playing_entry_, moved_from, moved_to);
  Changed(sdk::kChangedPlaylist);
  PositionMayHaveChanged(was_position);
  return true;
}

const TrackInfo& PlayerCore::EntryTrack(std::size_t index) {
  return tags_.Lookup(playlist_.at(index), playlist_.tag_slot(index));
}

}  // namespace host
