// Test support: making test sounds and measuring recorded ones with sox, the
// way a person checks a recording: its length, its loudness (RMS amplitude)
// and its dominant frequency. Header only, no test framework needed.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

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
  double rms = 0;   // RMS amplitude, 0..1
  double hz = 0;    // sox's rough frequency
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

}  // namespace testing_support
