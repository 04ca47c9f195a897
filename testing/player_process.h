// Test support: the real quelvar-player as a child process, its standard
// output and error in a log file, reached over 127.0.0.1. Header only, no
// test framework needed. A player still running when the object goes is
// killed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_contents.h"
#include "testing/loopback_client.h"

extern char** environ;

namespace testing_support {

class PlayerProcess {
 public:
  static constexpr auto kStartTimeout = std::chrono::seconds(10);
  static constexpr auto kStopTimeout = std::chrono::seconds(10);

  // binary: the player to run; log: the file its output goes to.
  PlayerProcess(std::string binary, std::string log)
      : binary_(std::move(binary)), log_(std::move(log)) {}
  ~PlayerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  // Starts the player with args in folder cwd, with this environment but
  // each "NAME=value" of environment in place of the variable it names.
  // False when it could not be forked.
  bool Start(const std::vector<std::string>& args, const std::string& cwd,
             const std::vector<std::string>& environment = {}) {
    std::vector<std::string> arguments = {"quelvar-player"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : arguments) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      const std::string name = variable.substr(0, variable.find('=') + 1);
      bool replaced = false;
      for (const std::string& given : environment) replaced = replaced || given.rfind(name, 0) == 0;
      if (!replaced) variables.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || chdir(cwd.c_str()) != 0) _exit(127);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execve(binary_.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    return true;
  }

  // A connection to the player once it listens on port (receives and sends
  // wait at most timeout_ms each); -1 if it did not in time or exited first.
  int ConnectWhenListening(int port, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = Connect(port, {.timeout_ms = timeout_ms});
      if (fd >= 0) return fd;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Sends SIGTERM and waits for the exit; the wait status, or -1 when the
  // player did not stop in time.
  int Stop() {
    kill(pid_, SIGTERM);
    return Wait();
  }
  // Kills the player at once (SIGKILL) and reaps it; the wait status.
  int Kill() {
    kill(pid_, SIGKILL);
    return Wait();
  }
  // Waits for the player to exit by itself; the wait status, or -1 when it
  // did not within kStopTimeout.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  std::string Log() const { return ReadFile(log_); }
  // The running player's process id; -1 when none runs.
  pid_t pid() const { return pid_; }

 private:
  std::string binary_;
  std::string log_;
  pid_t pid_ = -1;
};

}  // namespace testing_support
