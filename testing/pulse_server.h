// Test support: a private PulseAudio sound server for one test, with one
// null sink whose monitor a test records, so that what a program plays
// "out loud" can be measured. Header only, no test framework needed.
//
// The server runs in the foreground as a child of the test, in a runtime
// folder of its own (XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH, HOME and the state
// and config folders all inside one temporary folder), with no default
// script (-n): only the modules loaded here, the null sink and the native
// protocol on a socket of its own that takes clients without a cookie. It
// never exits when idle and is stopped by its process id when the object
// goes. Clients reach it, and only it, through ClientEnvironment(): a client
// configuration that never starts a server of its own.
//
// Flags that matter, as seen with PulseAudio 16.1 on Debian 12:
//   --daemonize=no --system=no  in the foreground, a per-user server. As
//                               root it only warns ("This program is not
//                               intended to be run as root (unless --system
//                               is specified)") and runs; --system=no keeps
//                               it from ever choosing the system mode.
//   --realtime=no --high-priority=no
//                               as root it would take SCHED_RR for its sink
//                               thread otherwise; the machine is shared.
//   --use-pid-file=no           two tests may run at once.
//   --exit-idle-time=-1         a test may record before anything plays.
//   module-null-sink norewinds=1
//                               without it the sink, idle, renders ahead in
//                               large blocks and takes them back when a
//                               stream starts: the monitor then lost the
//                               silence before a tone and its first 40 ms,
//                               and a recording of 1.5 s held 0.5 s.
// As an ordinary user (seen as nobody, with this HOME) the same flags work.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_contents.h"
#include "testing/temp_folder.h"

extern char** environ;

namespace testing_support {

// A child process with this environment but each "NAME=value" of changes in
// place of the variable it names, its output and errors into log (none:
// /dev/null). The process id, or -1.
inline pid_t SpawnWithEnvironment(const std::vector<std::string>& args,
                                  const std::vector<std::string>& changes,
                                  const std::string& log = "") {
  std::vector<std::string> variables = changes;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('=') + 1);
    bool changed = false;
    for (const std::string& given : changes) changed = changed || given.rfind(name, 0) == 0;
    if (!changed) variables.push_back(variable);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = args;
  std::vector<char*> argv;
  for (std::string& arg : arguments) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string target = log.empty() ? "/dev/null" : log;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// Stops a child started here: signal, then up to timeout for it to exit,
// then SIGKILL. Its wait status.
inline int StopChild(pid_t pid, int signal_number, std::chrono::milliseconds timeout) {
  if (pid <= 0) return -1;
  kill(pid, signal_number);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

// Runs a program to its end with the environment changed as above; true
// when it exits 0.
inline bool RunWithEnvironment(const std::vector<std::string>& args,
                               const std::vector<std::string>& changes) {
  const pid_t pid = SpawnWithEnvironment(args, changes);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

class PulseServer {
 public:
  static constexpr const char* kSink = "quelvar_null";
  static constexpr auto kStartTimeout = std::chrono::seconds(10);
  static constexpr auto kStopTimeout = std::chrono::seconds(5);
  // The null sink plays what the tests' tones are made of: no resampling.
  static constexpr int kRate = 44100;

  PulseServer() {
    if (!folder_.ok()) {
      why_ = "no temporary folder";
      return;
    }
    const std::string runtime = folder_ / "runtime";
    for (const char* name : {"runtime", "state", "config"}) {
      mkdir((folder_ / name).c_str(), 0700);
    }
    socket_ = runtime + "/native";
    log_ = folder_ / "pulseaudio.log";
    client_config_ = folder_ / "client.conf";
    std::ofstream(client_config_) << "autospawn = no\ndefault-server = unix:" << socket_ << "\n";
    pid_ = SpawnWithEnvironment(
        {"pulseaudio", "--daemonize=no", "--system=no", "--use-pid-file=no", "--realtime=no",
         "--high-priority=no", "--exit-idle-time=-1", "--log-target=stderr", "-n",
         "--load=module-null-sink sink_name=" + std::string(kSink) +
             " rate=" + std::to_string(kRate) + " channels=2 norewinds=1",
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
        {"XDG_RUNTIME_DIR=" + runtime, "PULSE_RUNTIME_PATH=" + runtime,
         "HOME=" + folder_.path_without_slash(), "XDG_CONFIG_HOME=" + (folder_ / "config"),
         "PULSE_STATE_PATH=" + (folder_ / "state"), "PULSE_CLIENTCONFIG=" + client_config_},
        log_);
    if (pid_ <= 0) {
      why_ = "pulseaudio could not be started (is the Debian package pulseaudio installed?)";
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        why_ = "pulseaudio exited at once:\n" + ReadFile(log_);
        return;
      }
      if (access(socket_.c_str(), F_OK) == 0 &&
          RunWithEnvironment({"pactl", "info"}, ClientEnvironment())) {
        ok_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ =
        "pulseaudio did not answer within 10 s (pactl from pulseaudio-utils):\n" + ReadFile(log_);
  }
  ~PulseServer() { StopChild(pid_, SIGTERM, kStopTimeout); }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // False when the server did not start; why() says what went wrong.
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  pid_t pid() const { return pid_; }
  std::string Log() const { return ReadFile(log_); }

  // What a client's environment needs to play into this server, and only
  // into it: its socket, a client configuration that starts no server of
  // its own, and the null sink as where sound goes.
  std::vector<std::string> ClientEnvironment() const {
    return {"PULSE_SERVER=unix:" + socket_, "PULSE_CLIENTCONFIG=" + client_config_,
            "PULSE_SINK=" + std::string(kSink)};
  }
  std::string socket() const { return socket_; }
  std::string monitor() const { return std::string(kSink) + ".monitor"; }

 private:
  TempFolder folder_{"quelvar-pulse"};
  std::string socket_;
  std::string log_;
  std::string client_config_;
  pid_t pid_ = -1;
  bool ok_ = false;
  std::string why_;
};

// What reaches the server's null sink, recorded by parec into a WAV file
// (16-bit stereo at the sink's rate) from when the object is made until
// Stop, or until it goes.
class PulseRecording {
 public:
  // parec's own buffering, kept short so that Stop loses little of the end.
  static constexpr int kLatencyMs = 20;

  PulseRecording(const PulseServer& server, std::string wav) : wav_(std::move(wav)) {
    pid_ = SpawnWithEnvironment(
        {"parec", "--device=" + server.monitor(), "--file-format=wav", "--format=s16le",
         "--channels=2", "--rate=" + std::to_string(PulseServer::kRate),
         "--latency-msec=" + std::to_string(kLatencyMs), wav_},
        server.ClientEnvironment(), wav_ + ".log");
  }
  ~PulseRecording() { Stop(); }
  PulseRecording(const PulseRecording&) = delete;
  PulseRecording& operator=(const PulseRecording&) = delete;

  bool started() const { return pid_ > 0; }
  // Ends the recording (parec closes the file on SIGINT); true when parec
  // had recorded and ended cleanly.
  bool Stop() {
    if (pid_ <= 0) return stopped_cleanly_;
    const int status = StopChild(pid_, SIGINT, std::chrono::seconds(5));
    pid_ = -1;
    stopped_cleanly_ = WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    return stopped_cleanly_;
  }
  const std::string& path() const { return wav_; }
  std::string Log() const { return ReadFile(wav_ + ".log"); }

 private:
  std::string wav_;
  pid_t pid_ = -1;
  bool stopped_cleanly_ = false;
};

}  // namespace testing_support
