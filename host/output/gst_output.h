// Sound through a GStreamer playbin: the track's file is decoded and played
// into an audio sink (the system's audio, or a WAV file; see output_choice.h).
//
// The pipeline runs threads of its own, but everything it tells the player
// comes through its bus, and the bus is read on the player's thread: the
// loop watches the bus's poll descriptor, so a message is handled as ordinary
// loop work, with no second main loop and nothing locked around on_end.
//
// At the end of a stream, and when a track cannot be played (not audio, no
// decoder, gone, unreadable), on_end is called from the loop as for a track
// that played to its end; a track that cannot be played is first reported
// through the note, so the player moves on instead of waiting. A track of
// unknown length plays to its end as well.
//
// Gapless: a prepared track's URI is handed to the playbin in its
// about-to-finish signal, which the playbin sends from a streaming thread
// once the playing track has been read to its end; the playbin then runs
// one stream into the next with no silence. The stream start that follows
// on the bus (STREAM_START, read on the loop) is the moment the prepared
// track really starts, and only then is on_started called and the playing
// time counted from 0. A preparation dropped after its URI was handed over
// (a Pause or CancelNext in the last moments of a track) cannot be taken
// back from the playbin: the playing track then ends at that stream start,
// with its on_end, and the pipeline is held there. A Seek then opens the
// playing track anew where asked. A track handed over that cannot be played
// stops the playbin: the playing track then ends at once, with its on_end,
// without what the playbin had read ahead of it (seconds, at most).
//
// Thread: the loop's thread, like every Output. Only the handover state
// (handover_mutex_) is shared with the streaming thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/output/output.h"
#include "platform/message_loop.h"

struct _GstElement;
struct _GstBus;
struct _GstMessage;

namespace host {

class GstOutput final : public Output {
 public:
  using Note = std::function<void(const std::string& message)>;

  // Starts GStreamer in this process if nothing did yet. False, with the
  // reason in *error, when it cannot start. Any thread; once is enough.
  static bool Initialize(std::string* error);

  // An output over a new playbin that plays into audio_sink (its floating
  // reference is taken over; null: GStreamer's automatic audio sink). Video
  // and subtitles are left undecoded. Null, with the reason noted, when no
  // playbin can be made.
  // REQUIRES: Initialize succeeded; loop is the calling thread's loop and
  // outlives the output.
  static std::unique_ptr<GstOutput> Create(platform::MessageLoop& loop, _GstElement* audio_sink,
                                           Note note);
  ~GstOutput() override;
  GstOutput(const GstOutput&) = delete;
  GstOutput& operator=(const GstOutput&) = delete;

  // Starts path (a file name or a URL). The stream tells its own end;
  // length_ms only stands in for the stream's length where it cannot tell.
  void Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  // A seek asked before the stream has started is made once it has.
  void Seek(std::int64_t position_ms) override;
  // What the pipeline's seeking question says; true while it cannot answer.
  bool CanSeek() const override;
  // The pipeline's position; after the end of a stream, the stream's length.
  std::int64_t PositionMs() const override;
  // Linear: 255 plays the stream as it is, 128 at about half its amplitude.
  void SetVolume(int volume) override;
  void PrepareNext(const std::string& path, std::int64_t length_ms, EndCallback on_end,
                   StartCallback on_started) override;
  void CancelNext() override;

 private:
  enum class State { kStopped, kPlaying, kPaused, kEnded };

  struct Prepared {
    std::string path;
    std::int64_t length_ms = -1;
    EndCallback on_end;
    StartCallback on_started;
  };
  // What the loop does once a message is handled: the callbacks to call,
  // after everything else, since either may start another track.
  struct Outcome {
    StartCallback on_started;
    EndCallback on_end;
    TrackEnd how = TrackEnd::kPlayed;
  };

  // The playbin's about-to-finish, on a streaming thread.
  static void OnAboutToFinish(_GstElement* playbin, void* self);

  GstOutput(platform::MessageLoop& loop, _GstElement* playbin, Note note);
  // Takes the pipeline down to state (READY or NULL) and drops what its bus
  // still holds from the track that was playing.
  void Reset(int state);
  void OnBusReadable();
  // Ends the track (state kEnded) and gives back its on_end to call. One
  // played to its end stays at its end; one that failed, where it got to.
  EndCallback EndTrack(TrackEnd how);
  // The stream's length, or the one Play was given; -1 when neither is known.
  std::int64_t LengthMs() const;
  // False when the pipeline cannot seek yet.
  bool SeekNow(std::int64_t position_ms);
  // Drops the preparation; true when its URI had already been handed over.
  bool DropNext();
  // The prepared track becomes the playing one, from its beginning.
  Outcome TakeNext();
  Outcome OnStreamStart(_GstMessage* message);
  Outcome OnError(_GstMessage* message);
  // Opens the playing track anew at position_ms, after taking the pipeline
  // down to state (READY or NULL), with nothing prepared; paused if it was.
  void Reopen(int down_to, std::int64_t position_ms);

  platform::MessageLoop& loop_;
  _GstElement* playbin_;
  _GstBus* bus_;
  int bus_fd_ = -1;
  Note note_;
  State state_ = State::kStopped;
  std::string path_;
  EndCallback on_end_;
  std::int64_t given_length_ms_ = -1;
  std::int64_t pending_seek_ms_ = -1;  // -1: none
  mutable std::int64_t last_position_ms_ = 0;
  std::optional<Prepared> next_;
  std::int64_t length_at_drop_ms_ = -1;
  std::uint64_t generation_ = 0;  // counts Resets: a new track or none
  // The last track's time told at a stream start; until the pipeline tells
  // less, the new track is at its beginning. -1: none.
  mutable std::int64_t stale_position_ms_ = -1;
  std::int64_t stale_until_ms_ = 0;  // loop clock
  // The decoder of a handed-over track that could not be played, whose
  // later errors are nobody's until the next Play or Stop (the playbin
  // takes the same decoder for a later track).
  std::string dropped_decoder_;
  bool started_ = false;  // the playing track's own stream start was read
  unsigned group_ = 0;    // its group of streams

  std::mutex handover_mutex_;
  // Guarded by handover_mutex_: the URI about-to-finish may hand over (empty:
  // none), and whether it did since the last stream start.
  std::string handover_uri_;
  std::string handed_over_uri_;
};

}  // namespace host
