// The player's --output: which Output plays the tracks.
//
//   auto      the system's audio through GStreamer's automatic sink; when
//             there is no audio device (or GStreamer cannot start), the null
//             output, said in one note
//   null      no sound: the clock alone (null_output.h)
//   wav:FILE  GStreamer, decoding in real time into the WAV file FILE
//             (wav_sink.h), for tests and for checking what was played
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/output/output.h"
#include "platform/message_loop.h"

namespace host {

struct OutputChoice {
  enum class Kind { kAuto, kNull, kWav };
  Kind kind = Kind::kAuto;
  std::string wav_path;  // kWav only; not empty
};

// "auto", "null" or "wav:FILE" with FILE not empty; nullopt for anything else.
std::optional<OutputChoice> ParseOutputChoice(std::string_view text);

struct MadeOutput {
  std::unique_ptr<Output> output;
  // What plays, for the start banner: "system audio (GStreamer)" ...
  std::string description;
};

using OutputNote = std::function<void(const std::string& message)>;

// Builds the chosen output on loop. note receives the one line of a
// fallback and, later, every track that cannot be played. False (with the
// reason noted) only when a wav: file or its pipeline cannot be made.
// REQUIRES: loop is the calling thread's loop and outlives the output.
bool MakeOutput(const OutputChoice& choice, platform::MessageLoop& loop, const OutputNote& note,
                MadeOutput* made);

// True when GStreamer's automatic audio sink finds a device to play on,
// rather than falling back to a sink that discards the sound.
// REQUIRES: GstOutput::Initialize succeeded.
bool HasAudioDevice();

}  // namespace host
