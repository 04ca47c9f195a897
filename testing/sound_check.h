// Test support: making test sounds and measuring recorded ones with sox, the
// way a person checks a recording: its length, its loudness (RMS amplitude)
// and its dominant frequency; and, from the samples sox decodes, the tones
// one after another in it and the silence between them. Header only, no test
// framework needed.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Runs a program with arguments, no shell in between; true when it exits 0.
inline bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A stereo 44.1 kHz WAV file of a sine tone at half amplitude.
inline bool MakeTone(const std::string& path, double seconds, int hz) {
  return RunProgram({"sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth",
                     std::to_string(seconds), "sine", std::to_string(hz), "vol", "0.5"});
}

struct SoundStats {
  bool ok = false;  // sox read the file and said all three
  double seconds = 0;
  double rms = 0;  // RMS amplitude, 0..1
  double hz = 0;   // sox's rough frequency
};

// sox's "stat" of path, from start seconds on, for length seconds (< 0: to
// the end). The channels are mixed to one first: sox's rough frequency of
// interleaved stereo is not the tone's.
// REQUIRES: path holds no single quote.
inline SoundStats MeasureSound(const std::string& path, double start = 0, double length = -1) {
  std::string command = "sox '" + path + "' -n channels 1";
  if (start > 0 || length >= 0) {
    command += " trim " + std::to_string(start);
    if (length >= 0) command += " " + std::to_string(length);
  }
  command += " stat 2>&1";
  SoundStats stats;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return stats;
  int found = 0;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    const auto value = [&text] { return std::atof(text.c_str() + text.find(':') + 1); };
    if (text.rfind("Length (seconds):", 0) == 0) stats.seconds = value(), ++found;
    if (text.rfind("RMS     amplitude:", 0) == 0) stats.rms = value(), ++found;
    if (text.rfind("Rough   frequency:", 0) == 0) stats.hz = value(), ++found;
  }
  stats.ok = pclose(pipe) == 0 && found == 3;
  return stats;
}

// A recording's samples, its channels mixed to one, as sox decodes them.
struct Samples {
  bool ok = false;  // sox read the file
  int rate = 0;
  std::vector<float> values;  // -1..1
};

// REQUIRES: path holds no single quote.
inline Samples ReadSamples(const std::string& path, int rate = 44100) {
  Samples samples;
  const std::string command = "sox '" + path + "' -t raw -e floating-point -b 32 -c 1 -r " +
                              std::to_string(rate) + " - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return samples;
  float block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, sizeof block[0], sizeof block / sizeof block[0], pipe)) > 0) {
    samples.values.insert(samples.values.end(), block, block + got);
  }
  samples.ok = pclose(pipe) == 0;
  samples.rate = rate;
  return samples;
}

// One tone of a recording: where it starts and ends, in seconds from the
// start of the recording, and its pitch.
struct Tone {
  double start = 0;
  double end = 0;
  double hz = 0;  // from the rising zero crossings: periods over their time
  double seconds() const { return end - start; }
};

// What counts as silence: samples below kSilenceLevel (a tone at half
// amplitude passes through it in under one sample), for at least
// kShortestGapSeconds. A gap shorter than that is not told apart from none.
constexpr float kSilenceLevel = 0.01f;
constexpr double kShortestGapSeconds = 0.001;
// A tone ends where its period changes by more than this share, for
// kPeriodsToChange periods in a row (one odd period is where two join).
constexpr double kPitchChange = 0.1;
constexpr int kPeriodsToChange = 3;

// The tones of a recording, in order: sound between silences, cut in two
// where its pitch changes, so that two tones played with no silence between
// them are two tones with no gap. The gap before tone i is
// tones[i].start - tones[i - 1].end.
inline std::vector<Tone> FindTones(const Samples& samples) {
  std::vector<Tone> tones;
  const std::vector<float>& x = samples.values;
  if (samples.rate <= 0) return tones;
  const double rate = samples.rate;
  const auto shortest_gap = static_cast<std::size_t>(kShortestGapSeconds * rate);

  // Within one stretch of sound [from, to): its rising zero crossings, cut
  // where the period changes.
  const auto add_stretch = [&](std::size_t from, std::size_t to) {
    std::vector<double> crossings;  // in samples, interpolated
    for (std::size_t i = from + 1; i < to; ++i) {
      if (x[i - 1] < 0 && x[i] >= 0) crossings.push_back(i - 1 + x[i - 1] / (x[i - 1] - x[i]));
    }
    double tone_start = from;
    std::size_t first = 0;  // the crossing the current tone's periods start at
    std::size_t odd = 0;    // periods in a row off the tone's pitch
    const auto close_tone = [&](double end, std::size_t last) {
      Tone tone{tone_start / rate, end / rate, 0};
      if (last > first) tone.hz = (last - first) * rate / (crossings[last] - crossings[first]);
      tones.push_back(tone);
    };
    for (std::size_t c = 1; c < crossings.size(); ++c) {
      const double period = crossings[c] - crossings[c - 1];
      const std::size_t settled = c - 1 - odd;  // the tone's last crossing in tune
      if (settled <= first) {
        odd = 0;
        continue;
      }
      const double usual = (crossings[settled] - crossings[first]) / (settled - first);
      if (std::fabs(period - usual) <= kPitchChange * usual) {
        odd = 0;
        continue;
      }
      if (++odd < kPeriodsToChange) continue;
      close_tone(crossings[settled], settled);
      tone_start = crossings[settled];
      // The period across the join belongs to neither tone's pitch.
      first = settled + 1;
      odd = 0;
    }
    close_tone(to, crossings.empty() ? 0 : crossings.size() - 1);
  };

  std::size_t start = 0;
  bool in_sound = false;
  std::size_t last_loud = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) < kSilenceLevel) {
      if (in_sound && i - last_loud > shortest_gap) {
        add_stretch(start, last_loud + 1);
        in_sound = false;
      }
      continue;
    }
    if (!in_sound) start = i, in_sound = true;
    last_loud = i;
  }
  if (in_sound) add_stretch(start, last_loud + 1);
  return tones;
}

}  // namespace testing_support
