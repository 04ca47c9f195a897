/*
 * Keeps a track's time without making any sound: the position is worked out from the loop's clock,
 * and a loop timer stands in for the end of the track. Played time is what played_before_ms_ had
 * banked at the last change plus, while playing, the clock since resumed_at_ms_. When the timer
 * fires, a prepared track takes over at once, or else on_end is called.
 */
#include "host/output/null_output.h"

#include <algorithm>
#include <utility>

namespace host {

NullOutput::NullOutput(platform::MessageLoop& loop) : loop_(loop) {}

// The timer's callback holds this, so it must not outlive the output.
NullOutput::~NullOutput() { CancelEndTimer(); }

void NullOutput::Play(const std::string& /*path*/, std::int64_t length_ms, EndCallback on_end) {
  CancelEndTimer();
  state_ = State::kPlaying;
  length_ms_ = length_ms < 0 ? -1 : length_ms;
  played_before_ms_ = 0;
  resumed_at_ms_ = loop_.NowMs();
  on_end_ = std::move(on_end);
  next_.reset();
  ArmEndTimer();
}

void NullOutput::PrepareNext(const std::string& /*path*/, std::int64_t length_ms,
                             EndCallback on_end, StartCallback on_started) {
  if (state_ == State::kStopped) return;
  next_ = Prepared{length_ms < 0 ? -1 : length_ms, std::move(on_end), std::move(on_started)};
}

void NullOutput::Pause() {
  if (state_ != State::kPlaying) return;
  next_.reset();
  // Read before the state changes: once paused, PositionMs returns only the banked time, losing
  // what ran since the last resume.
  played_before_ms_ = PositionMs();
  state_ = State::kPaused;
  CancelEndTimer();
}

void NullOutput::Resume() {
  if (state_ != State::kPaused) return;
  state_ = State::kPlaying;
  resumed_at_ms_ = loop_.NowMs();
  ArmEndTimer();
}

void NullOutput::Stop() {
  CancelEndTimer();
  state_ = State::kStopped;
  played_before_ms_ = 0;
  length_ms_ = -1;
  on_end_ = nullptr;
  next_.reset();
}

void NullOutput::Seek(std::int64_t position_ms) {
  if (state_ == State::kStopped) return;
  CancelEndTimer();
  next_.reset();
  position_ms = std::max<std::int64_t>(0, position_ms);
  if (length_ms_ >= 0) position_ms = std::min(position_ms, length_ms_);
  played_before_ms_ = position_ms;
  resumed_at_ms_ = loop_.NowMs();
  if (state_ == State::kPlaying) ArmEndTimer();
}

void NullOutput::SetLength(std::int64_t length_ms) {
  if (state_ == State::kStopped || length_ms < 0) return;
  // Banks the time under the old length first. With 3000 ms played at unknown length, a new length
  // of 2000 puts the position at 2000 and arms a timer of 0 ms.
  played_before_ms_ = PositionMs();
  resumed_at_ms_ = loop_.NowMs();
  CancelEndTimer();
  length_ms_ = length_ms;
  played_before_ms_ = std::min(played_before_ms_, length_ms_);
  if (state_ == State::kPlaying) ArmEndTimer();
}

std::int64_t NullOutput::PositionMs() const {
  switch (state_) {
    case State::kStopped: return 0;
    case State::kPaused: return played_before_ms_;
    case State::kPlaying: break;
  }
  const std::int64_t played =
      played_before_ms_ + std::max<std::int64_t>(0, loop_.NowMs() - resumed_at_ms_);
  return length_ms_ < 0 ? played : std::min(played, length_ms_);
}

void NullOutput::ArmEndTimer() {
  // A track of unknown length gets no timer and runs on until SetLength gives it one.
  if (length_ms_ < 0 || !on_end_) return;
  const std::int64_t remaining = std::max<std::int64_t>(0, length_ms_ - played_before_ms_);
  timer_ = loop_.AddTimer(remaining, [this] { OnEndTimer(); });
  timer_armed_ = true;
}

void NullOutput::OnEndTimer() {
  timer_armed_ = false;
  if (state_ != State::kPlaying) return;
  resumed_at_ms_ = loop_.NowMs();
  if (next_) {
    // Handed over on the spot: the prepared track's time starts now.
    Prepared next = std::move(*next_);
    next_.reset();
    length_ms_ = next.length_ms;
    played_before_ms_ = 0;
    on_end_ = std::move(next.on_end);
    ArmEndTimer();
    if (next.on_started) next.on_started();
    return;
  }
  // The track stays at its end until the player moves on.
  played_before_ms_ = length_ms_;
  // Taken out of the member first, because on_end may call Play, which sets a new on_end_.
  EndCallback on_end = std::move(on_end_);
  on_end_ = nullptr;
  if (on_end) on_end(TrackEnd::kPlayed);
}

void NullOutput::CancelEndTimer() {
  if (!timer_armed_) return;
  loop_.CancelTimer(timer_);
  timer_armed_ = false;
}

}  // namespace host
