// Where the player's sound goes. The player tells an output what to play and
// when to pause, resume or stop; the output keeps the playing time and says
// when the track has come to its end.
//
// Gapless: while a track plays, the player may prepare the one to follow
// (PrepareNext). An output that can hands it over at the end of the playing
// track with no silence between them, and tells the player with the
// prepared on_started the moment the next track really starts; the playing
// time restarts at 0 only then. The playing track's on_end is then never
// called: on_started stands in its place, and the prepared on_end is the
// one that counts from there on. Without a preparation, or once it is
// cancelled, a track ends as ever, with on_end, and the player starts the
// next one with Play. So a player wires it as:
//
//   output.Play(a, length_a, end_of_a);
//   output.PrepareNext(b, length_b, end_of_b, [] { /* b is now the current entry */ });
//   // ...end_of_a never comes; on_started does, then in time end_of_b.
//
// Thread: the player's user-interface thread; on_end and on_started run
// there too, from the message loop, never from inside a call of the player.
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
  using StartCallback = std::function<void()>;

  virtual ~Output() = default;

  // Starts path from its beginning, replacing whatever played and dropping
  // what was prepared. length_ms is the length the tags give (-1: unknown).
  // on_end is called once when the track has played to its end, or could
  // not be played; never after Stop or the next Play, nor when the track
  // handed over to a prepared one.
  virtual void Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) = 0;
  // Holds the playing time and drops what was prepared; nothing when not
  // playing.
  virtual void Pause() = 0;
  // Goes on from where Pause held; nothing when not paused.
  virtual void Resume() = 0;
  // Ends the track and drops what was prepared; the playing time goes back
  // to 0.
  virtual void Stop() = 0;
  // Moves the playing or paused track to position_ms (>= 0; a paused track
  // stays paused there) and drops what was prepared. A position at or past
  // the track's end ends it as if it had played there, with on_end. Nothing
  // when stopped.
  virtual void Seek(std::int64_t position_ms) = 0;

  // Prepares path (its tags' length_ms, -1: unknown) to follow the playing
  // or paused track without a gap, in place of anything prepared before.
  // When the playing track reaches its end the output starts path at once
  // and calls on_started, once, from the loop; on_end then belongs to path,
  // with Play's meaning. A path that cannot be played is dropped: the
  // playing track ends with its on_end (an output that reads ahead may end
  // it early), and a Play of the path then fails as ever. Pause, Seek, Stop,
  // Play and CancelNext drop the preparation; a preparation that comes too
  // late to be handed over (the end is already under way) is dropped too,
  // and the playing track ends with its on_end. Nothing when stopped.
  //
  // By default an output cannot hand over: it keeps nothing, and every
  // track ends with its on_end.
  virtual void PrepareNext(const std::string& /*path*/, std::int64_t /*length_ms*/,
                           EndCallback /*on_end*/, StartCallback /*on_started*/) {}
  // Drops what was prepared, if anything: the playing track ends with its
  // on_end. The next track's callbacks are never called after this.
  virtual void CancelNext() {}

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
