// An output that makes no sound: it only keeps time on the message loop's
// clock, so tests move playback by moving a ManualClock, and a headless
// player runs tracks for their real length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/output/output.h"
#include "platform/message_loop.h"

namespace host {

class NullOutput final : public Output {
 public:
  // REQUIRES: loop outlives the output and is the calling thread's loop.
  explicit NullOutput(platform::MessageLoop& loop);
  ~NullOutput() override;
  NullOutput(const NullOutput&) = delete;
  NullOutput& operator=(const NullOutput&) = delete;

  // A track of unknown length (-1) plays until stopped. A known length ends
  // with on_end from a loop timer once the clock has passed it.
  void Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  void Seek(std::int64_t position_ms) override;
  // A length learnt while playing: the end is timed from it, and a track
  // already past it ends at once.
  void SetLength(std::int64_t length_ms) override;
  // Never beyond the track's known length.
  std::int64_t PositionMs() const override;
  void SetVolume(int volume) override { volume_ = volume; }
  // The prepared track starts the moment the playing one's known length is
  // reached, from the same loop timer; after a track of unknown length it
  // never does.
  void PrepareNext(const std::string& path, std::int64_t length_ms, EndCallback on_end,
                   StartCallback on_started) override;
  void CancelNext() override { next_.reset(); }

  int volume() const { return volume_; }

 private:
  enum class State { kStopped, kPlaying, kPaused };

  struct Prepared {
    std::int64_t length_ms = -1;
    EndCallback on_end;
    StartCallback on_started;
  };

  void ArmEndTimer();
  void CancelEndTimer();
  void OnEndTimer();

  platform::MessageLoop& loop_;
  State state_ = State::kStopped;
  std::int64_t length_ms_ = -1;
  std::int64_t played_before_ms_ = 0;  // time played before the last resume
  std::int64_t resumed_at_ms_ = 0;     // loop clock when play last (re)started
  EndCallback on_end_;
  std::optional<Prepared> next_;
  platform::MessageLoop::TimerId timer_ = 0;
  bool timer_armed_ = false;
  int volume_ = 255;
};

}  // namespace host
