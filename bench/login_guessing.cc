// Password guessing against a running player whose login is required, and
// what it costs a client that is logged in. Talks to 127.0.0.1 only; every
// phase is bounded in time and stops by itself. Prints, does not judge:
//
//   login_guessing PORT
//
// The logged-in client is 127.0.0.1 (the player's settings must list it);
// guessers come from other addresses of 127.0.0.0/8, one address each.
//   1. idle: the logged-in client's median answer (current song, XML), alone;
//   2. 200 wrong guesses from one address, one after another, for at most
//      kGuessSeconds: how many were answered, and how fast;
//   3. 1, 8 and 64 guessers in parallel (each sending its next wrong guess
//      as soon as the last is answered) for kLoadSeconds each, while the
//      logged-in client's median answer is measured again, as a ratio to
//      the idle one.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testing/loopback_client.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGuesses = 200;
constexpr int kGuessSeconds = 20;
constexpr int kIdleSeconds = 3;
constexpr int kLoadSeconds = 6;
// A held guess is answered after its wait; one that is still held when its
// phase ends is given up a little after.
constexpr int kGraceMs = 1000;

const char* const kGuess = "GET /?action=connect&username=admin&password=wrong HTTP/1.1\r\n\r\n";
const char* const kQuestion = "GET /?action=current&output=xml HTTP/1.1\r\n\r\n";

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One exchange from source; true when an HTTP answer came back whole.
bool Ask(int port, const char* request, const char* source, int timeout_ms) {
  testing_support::ClientOptions options;
  options.source = source;
  options.timeout_ms = std::max(timeout_ms, 1);
  const testing_support::Reply reply = testing_support::Exchange(port, request, options);
  return reply.closed && reply.bytes.rfind("HTTP/1.", 0) == 0;
}

// The value below which the share q of values lie.
double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}
double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

// The logged-in client's answer times for seconds, one request after another.
std::vector<double> MeasureUser(int port, int seconds) {
  std::vector<double> times;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    const auto start = Clock::now();
    if (Ask(port, kQuestion, "127.0.0.1", 10000)) times.push_back(MsSince(start));
  }
  return times;
}

// The guesser at address source, until stop: its next guess as soon as the
// last is answered. Counts the answers.
void Guess(int port, std::string source, const std::atomic<bool>* stop, Clock::time_point end,
           std::atomic<int>* answered) {
  while (!stop->load()) {
    const int left_ms =
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) +
        kGraceMs;
    if (left_ms <= kGraceMs) return;
    if (Ask(port, kGuess, source.c_str(), left_ms)) ++*answered;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);

  const std::vector<double> idle = MeasureUser(port, kIdleSeconds);
  const double idle_median = Median(idle);
  std::printf("logged-in client alone: median %.2f ms, p99 %.2f ms, over %zu answers\n",
              idle_median, Quantile(idle, 0.99), idle.size());

  {
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(kGuessSeconds);
    int answered = 0;
    for (int i = 0; i < kGuesses && Clock::now() < end; ++i) {
      const int left_ms = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (Ask(port, kGuess, "127.0.0.2", left_ms)) ++answered;
    }
    const double seconds = MsSince(start) / 1000;
    std::printf("%d wrong guesses from one address: %d answered in %.1f s (%.1f per second)\n",
                kGuesses, answered, seconds, answered / seconds);
  }

  int block = 1;
  for (const int guessers : {1, 8, 64}) {
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    const auto end = Clock::now() + std::chrono::seconds(kLoadSeconds);
    std::vector<std::thread> threads;
    for (int g = 0; g < guessers; ++g) {
      // A fresh block of addresses for each run: 127.0.<block>.<g + 10>.
      threads.emplace_back(Guess, port,
                           "127.0." + std::to_string(block) + "." + std::to_string(g + 10), &stop,
                           end, &answered);
    }
    const std::vector<double> loaded = MeasureUser(port, kLoadSeconds);
    stop = true;
    for (std::thread& thread : threads) thread.join();
    const double median = Median(loaded);
    // The 99th percentile too: the free attempts of fresh addresses come at
    // the start, all at once, and show there rather than in the median.
    std::printf(
        "%2d guessers: logged-in median %.2f ms (%.2fx alone), p99 %.2f ms, over %zu "
        "answers; %d guesses answered (%.1f per second)\n",
        guessers, median, idle_median > 0 ? median / idle_median : 0.0, Quantile(loaded, 0.99),
        loaded.size(), answered.load(), answered.load() / static_cast<double>(kLoadSeconds));
    ++block;
  }
  return 0;
}
