// Where the player's sound goes. The player tells an output what to play and
// when to pause, resume or stop; the output keeps the playing time and says
// when the track has come to its end.
//
// Thread: the player's user-interface thread; on_end runs there too, from
// the message loop, never from inside the call that started the track.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host {

class Output {
 public:
  // How a track came to its end: played to it, or it could not be played
  // (not audio, no decoder, gone); the output has said why by then.
  enum class TrackEnd { kPlayed, kFailed };
  using EndCallback = std::function<void(TrackEnd how)>;

  virtual ~Output() = default;

  // Starts path from its beginning, replacing whatever played. length_ms is
  // the length the tags give (-1: unknown). on_end is called once when the
  // track has played to its end, or could not be played; never after Stop or
  // the next Play.
  virtual void Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) = 0;
  // Holds the playing time; nothing when not playing.
  virtual void Pause() = 0;
  // Goes on from where Pause held; nothing when not paused.
  virtual void Resume() = 0;
  // Ends the track; the playing time goes back to 0.
  virtual void Stop() = 0;
  // Moves the playing or paused track to position_ms (>= 0; a paused track
  // stays paused there). A position at or past the track's end ends it as if
  // it had played there, with on_end. Nothing when stopped.
  virtual void Seek(std::int64_t position_ms) = 0;

  // Whether the playing or paused track can be moved to another time: false
  // for a stream that can only be played through (a live stream, a pipe).
  // True while it cannot be told yet (a track just started: the seek is
  // made once it has), and for an output that only keeps time.
  virtual bool CanSeek() const { return true; }

  // Tells the playing or paused track's length, when it was not known at
  // Play (-1 then): an output that times tracks by their length ends this
  // one there from now on. Nothing when stopped. By default nothing at all:
  // an output that decodes the file finds its end itself.
  virtual void SetLength(std::int64_t /*length_ms*/) {}

  // Milliseconds of the current track played so far; 0 when stopped.
  virtual std::int64_t PositionMs() const = 0;

  // The player's volume, 0..255 (already clamped by the player).
  virtual void SetVolume(int volume) = 0;
};

}  // namespace host
