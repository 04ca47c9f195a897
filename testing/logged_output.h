// Test support: the null output with every call the player makes written to
// a log ("play /music/a.flac", "prepare /music/b.flac", "cancel next",
// "pause", "resume", "stop", "seek 1500") and the handover written as
// "started /music/b.flac", so a test tells a track that played on without a
// break (no "play" for it) from one started again. The log belongs to the
// test and outlives the output.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/output/null_output.h"
#include "host/output/output.h"
#include "platform/message_loop.h"

namespace testing_support {

class LoggedOutput final : public host::Output {
 public:
  LoggedOutput(platform::MessageLoop& loop, std::vector<std::string>* log)
      : output_(loop), log_(log) {}

  void Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) override {
    log_->push_back("play " + path);
    output_.Play(path, length_ms, std::move(on_end));
  }
  void Pause() override {
    log_->push_back("pause");
    output_.Pause();
  }
  void Resume() override {
    log_->push_back("resume");
    output_.Resume();
  }
  void Stop() override {
    log_->push_back("stop");
    output_.Stop();
  }
  void Seek(std::int64_t position_ms) override {
    log_->push_back("seek " + std::to_string(position_ms));
    output_.Seek(position_ms);
  }
  void PrepareNext(const std::string& path, std::int64_t length_ms, EndCallback on_end,
                   StartCallback on_started) override {
    log_->push_back("prepare " + path);
    output_.PrepareNext(path, length_ms, std::move(on_end),
                        [log = log_, path, started = std::move(on_started)] {
                          log->push_back("started " + path);
                          started();
                        });
  }
  void CancelNext() override {
    log_->push_back("cancel next");
    output_.CancelNext();
  }
  void SetLength(std::int64_t length_ms) override { output_.SetLength(length_ms); }
  std::int64_t PositionMs() const override { return output_.PositionMs(); }
  void SetVolume(int volume) override { output_.SetVolume(volume); }

 private:
  host::NullOutput output_;
  std::vector<std::string>* log_;
};

}  // namespace testing_support
