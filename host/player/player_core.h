// The player itself, as typed calls: transport, the playlist, volume, time,
// tags, and the changes to announce. It knows no window and no message:
// host::Player (player.h) is its main window, decodes the sdk's messages
// into these calls and turns what the core reports (hooks below) into the
// player's notices. The rules the calls follow are the player's, written
// out in player.h in the terms of the messages that reach them.
//
// Thread: the thread of the loop it was made on; the hooks say where they
// are called.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/library/add_queue.h"
#include "host/library/art_cache.h"
#include "host/library/tag_cache.h"
#include "host/output/output.h"
#include "host/player/player_options.h"
#include "host/player/playlist.h"
#include "platform/message_loop.h"
#include "platform/types.h"
#include "sdk/player_operations.h"

namespace host {

// What the core reports to whatever drives it.
struct PlayerCoreHooks {
  // The output ended the play with this serial (failed: it could not be
  // played). Called inside the output's own report, on the player's thread:
  // hand it to TrackEnded from the loop, not from here.
  std::function<void(WPARAM serial, bool failed)> track_ended;
  // Reads or entries wait to be taken in (TakeTagsRead, TakeEntriesFound).
  // Called on a worker or the add queue's thread.
  std::function<void()> tags_waiting;
  std::function<void()> entries_waiting;
  // Pictures wait to be taken in (TakeArtRead); called on the art worker.
  // May be unset: the pictures are then taken in at the next question.
  std::function<void()> art_waiting;
  // The first change since the last TakeChanges.
  std::function<void()> changes_pending;
  // TrackEnded found that the play with this serial really ended: announce
  // it; EndOfTrack is what the announcement should come to.
  std::function<void(WPARAM serial)> announce_end;
  // What comes next, asked as the plug-ins answer it (IPC_GET_NEXT_ENTRY
  // through the main window): an entry, or -1 for nothing. From the loop.
  std::function<LRESULT()> ask_next;
  // The output started the prepared play with this serial (the handover):
  // hand it to TrackStarted from the loop, like track_ended.
  std::function<void(WPARAM serial)> track_started;
};

class PlayerCore {
 public:
  enum class State { kStopped, kPlaying, kPaused };
  static constexpr int kDefaultVolume = 255;
  static constexpr int kMaxVolume = 255;

  // Takes the output and the tag reader out of options; on_close is not the
  // core's. REQUIRES: loop is the calling thread's current loop and outlives
  // the core; the hooks are all set.
  PlayerCore(platform::MessageLoop& loop, PlayerOptions& options, PlayerCoreHooks hooks);
  // Stops playback.
  ~PlayerCore();
  PlayerCore(const PlayerCore&) = delete;
  PlayerCore& operator=(const PlayerCore&) = delete;

  // Transport and toggles.
  void Play();
  void Pause();
  void Stop();
  void Next();
  void Previous();
  void ToggleRepeat();
  void ToggleShuffle();
  State state() const { return state_; }
  bool shuffle() const { return playlist_.shuffle(); }
  bool repeat() const { return repeat_; }
  // The entry the player's own next would reach steps + 1 advances ahead
  // (Playlist::PeekNext with the repeat in effect); changes nothing.
  std::optional<std::size_t> EntryAfter(std::size_t steps) const {
    return playlist_.PeekNext(repeat_, steps);
  }

  // The playlist.
  std::size_t length() const { return playlist_.size(); }
  std::size_t position() const { return playlist_.position(); }
  // Makes index current; nothing outside the playlist.
  void SetPosition(std::size_t index);
  // Appends what path stands for at once; the number of entries added.
  std::size_t AddPath(const std::string& path);
  // Appends what path stands for as a plug-in's add does: in the background
  // when adds go there and this one reads files or others are under way.
  void Add(std::string path);
  // Appends one file as it is, unexpanded and at once (a library track);
  // false when the playlist is full.
  bool AppendTrack(std::string path) { return AppendEntries({std::move(path)}) == 1; }
  // false when there is no entry at index.
  bool DeleteEntry(LPARAM index);
  void Clear();
  // Moves the entry at from to to (Playlist::Move): the current entry stays
  // current, a playing one plays on. false when either is outside the
  // playlist.
  bool MoveEntry(LPARAM from, LPARAM to);
  // Changes whenever the entries change (Playlist::generation).
  std::uint64_t playlist_generation() const { return playlist_.generation(); }

  // Volume: value clamped to 0..kMaxVolume; the volume in effect.
  int SetVolume(LPARAM value);
  int volume() const { return volume_; }

  // Time: the playing track's elapsed ms, 0 when stopped.
  std::int64_t ElapsedMs() const;
  // The length of the playing (stopped: the current) entry; -1 unknown.
  std::int64_t TrackLengthMs();
  // Moves the playing track to ms: 0 done, 1 at or past its end, -1 stopped.
  int JumpToTime(LPARAM ms);
  // A seek that changes nothing unless it can be made: stopped, a stream the
  // output cannot seek, a negative time, or one at or past the track's
  // known length (tags) are refused. A track of unknown length is sought
  // as asked; past its end, the stream ends there.
  enum class SeekAnswer { kDone, kOutsideTrack, kStopped, kNotSeekable };
  SeekAnswer SeekWithin(LPARAM ms);

  // The name of entry index, or null outside the playlist; valid until the
  // playlist changes. Inline, with TrackOf: a page asks them for every song.
  const char* FileName(std::size_t index) {
    if (index >= playlist_.size()) return nullptr;
    const std::string& path = playlist_.at(index);
    last_named_ = {path.c_str(), &path, &playlist_.tag_slot(index), playlist_.generation()};
    return path.c_str();
  }
  // Calls visit(name, track) with the name (valid until the playlist
  // changes) and, when tags, the information of each entry from first on
  // (else a null track, and no file is looked up), at most count of them,
  // in order: for a run of entries answered at once (IPC_GET_ENTRY_FIELDS),
  // each entry found by a step from the one before, and the tags of the
  // entry lookahead further on fetched into the processor's cache meanwhile
  // (TagCache::Prefetch). The track is valid during the call. REQUIRES:
  // visit changes no entry.
  template <class Visit>
  void ForEachEntry(std::size_t first, std::size_t count, std::size_t lookahead, bool tags,
                    Visit&& visit) {
    playlist_.ForEachFrom(
        first, count, tags ? lookahead : 0,
        [&](const std::string& path, TagCache::Slot& slot) {
          visit(path.c_str(), tags ? &tags_.Lookup(path, slot) : nullptr);
        },
        [this, tags](const TagCache::Slot& slot) {
          if (tags) tags_.Prefetch(slot);
        });
  }
  // The information of the file a question names (not null). With no entry
  // added or removed since, the text FileName handed out last is still that
  // entry's own name at its own address, answered from its slot; comparing
  // addresses alone would not do: after a change, another name can sit
  // where this one was.
  const TrackInfo& TrackOf(const char* filename) {
    if (filename == last_named_.text && last_named_.generation == playlist_.generation()) {
      return tags_.Lookup(*last_named_.path, *last_named_.tags);
    }
    return tags_.Lookup(filename);
  }

  // Gapless playback. While a track plays, the core asks ahead of its end
  // what comes next (ask_next, kPrepareAheadMs before the end, at once for a
  // shorter track or one of unknown length) and prepares that entry in the
  // output. When the output has handed over to it (TrackStarted), the end of
  // the track is announced as ever (announce_end), and whatever the advance
  // then chooses decides: the prepared entry plays on without a break (it
  // becomes the playing and current entry, the time counting from its
  // start); another one starts as ever, with Play's short gap; nothing
  // chosen stops. Pause, Seek, Stop, a jump to another entry, a toggle and a
  // delete drop the preparation, and the core asks again when the track
  // plays on.
  static constexpr std::int64_t kPrepareAheadMs = 10000;
  void TrackStarted(WPARAM serial);

  // The end of a track, as the output reported it (track_ended): announced
  // (announce_end) if that play still goes on, or a stop after a run of
  // failures as long as the playlist.
  void TrackEnded(WPARAM serial, bool failed);
  // The announced end reached the player: it moves on as next does, unless
  // stopped or the serial (0: from elsewhere) names a play replaced since.
  void EndOfTrack(WPARAM serial);

  // What the workers brought: takes it in.
  void TakeTagsRead();
  // The picture of entry index (IPC_GET_ART, sdk/player_operations.h):
  // fills info and answers kArtReady, kArtNone, kArtPending or
  // kArtBadIndex; never reads a file here.
  LRESULT ArtOf(artInfoStruct& info);
  // Takes the pictures read in, and announces kChangedArt when any came.
  void TakeArtRead();
  void TakeEntriesFound();

  // The sdk::PlayerChange bits of what changed since the last call.
  WPARAM TakeChanges() {
    const WPARAM changes = changes_;
    changes_ = 0;
    return changes;
  }

  bool tag_reads_under_way() const { return tags_.reads_under_way(); }

 private:
  static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
  // Entries appended per report from the add queue: a folder of a hundred
  // thousand files comes in pieces, with requests served between them.
  static constexpr std::size_t kEntriesPerMessage = 2000;
  // How long an add waits for the add queue to finish expanding what it was
  // given. A playlist file or a small folder is done in well under a
  // millisecond: its entries are then in the playlist before the sender's
  // next step (a load answer's playlist length, a play at a position just
  // loaded). A large one goes on in the background once this has passed.
  static constexpr std::chrono::milliseconds kQuickExpansion{10};
  // After an add went to the add queue: waits up to kQuickExpansion and,
  // when the queue is done by then, appends everything it found at once.
  void TakeExpansionIfQuick();
  // Appends entries (up to the playlist's cap) and queues their tags to be
  // read ahead; the number appended.
  std::size_t AppendEntries(std::vector<std::string> entries);

  // Notes changes for the next TakeChanges, and reports the first.
  void Changed(WPARAM changes);
  // Marks a change of the current entry if it is no longer was_position.
  void PositionMayHaveChanged(std::size_t was_position);
  void StartEntry(std::size_t index);
  WPARAM NewSerial();
  // Gapless (TrackStarted): the timer that asks ahead, the preparation, and
  // taking the handed-over play as the playing one.
  void SchedulePreparation();
  void PrepareNext();
  void DropPreparation();
  // DropPreparation, then SchedulePreparation while a track plays.
  void Reprepare();
  void AdoptHandedOver(std::size_t index);
  // The information of entry index's file. REQUIRES: index < playlist size.
  const TrackInfo& EntryTrack(std::size_t index);

  PlayerCoreHooks hooks_;
  platform::MessageLoop& loop_;
  std::unique_ptr<Output> output_;
  TagCache tags_;
  ArtCache art_;
  Playlist playlist_;
  State state_ = State::kStopped;
  std::size_t playing_entry_ = kNoEntry;
  // The playing track started before its length was known: the output is
  // told the length once the file has been read.
  bool playing_length_unknown_ = false;
  WPARAM serial_ = 0;       // of the play going on; 0 before the first
  WPARAM last_serial_ = 0;  // the last one given (NewSerial)
  // An entry prepared in the output to follow the playing track, and after
  // the handover, until the advance has chosen, the one it is playing.
  struct Prepared {
    std::size_t entry = 0;
    std::string path;
    WPARAM serial = 0;
  };
  std::optional<Prepared> prepared_;
  std::optional<Prepared> handed_over_;
  // While the end of a handed-over track is announced, a start only notes
  // the entry chosen: the advance may pass through other entries first (a
  // plug-in that skips blocked entries sends next, next, then play), and
  // only its last choice decides, once the announcement is over.
  bool announcing_handover_ = false;
  std::optional<std::size_t> chosen_in_announcement_;
  platform::MessageLoop::TimerId prepare_timer_ = 0;
  // Tracks that could not be played, one after another (TrackEnded).
  std::size_t failed_in_a_row_ = 0;
  // The entry whose name FileName gave last, as it was then: the tag
  // questions that follow usually name that very text. It holds while the
  // playlist's generation is the one noted.
  struct NamedEntry {
    const char* text = nullptr;
    const std::string* path = nullptr;
    TagCache::Slot* tags = nullptr;
    std::uint64_t generation = 0;
  };
  NamedEntry last_named_;
  bool repeat_ = false;
  int volume_ = kDefaultVolume;
  WPARAM changes_ = 0;                   // for the next TakeChanges
  std::unique_ptr<AddQueue> add_queue_;  // null unless adds go to the background
};

}  // namespace host
