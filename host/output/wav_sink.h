// A GStreamer audio sink that writes what it plays into a WAV file, in real
// time: it takes the samples at the pace of the pipeline's clock, so a track
// takes as long to "play" into the file as out loud, and pausing or stopping
// holds the file where it is. Everything played, track after track, goes
// into the one file, as 16-bit stereo at 44.1 kHz (see wav_writer.h: the file
// is readable at any moment).
#pragma once

#include <functional>
#include <string>

struct _GstElement;

namespace host {

constexpr unsigned kWavSinkRate = 44100;
constexpr unsigned kWavSinkChannels = 2;

// A new sink (floating reference) writing into path, which is created, or
// emptied if it exists. Null, with the reason in *error, when the file
// cannot be made or an element is missing. note is told, from the
// pipeline's thread and once, if the file cannot be written later.
// REQUIRES: GstOutput::Initialize succeeded.
_GstElement* MakeWavSink(const std::string& path, std::function<void(const std::string&)> note,
                         std::string* error);

}  // namespace host
