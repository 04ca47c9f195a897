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
// Thread: the loop's thread, like every Output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/output/output.h"
#include "platform/message_loop.h"

struct _GstElement;
struct _GstBus;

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

 private:
  enum class State { kStopped, kPlaying, kPaused, kEnded };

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
};

}  // namespace host
