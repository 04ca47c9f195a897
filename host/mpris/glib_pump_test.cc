#include "host/mpris/glib_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/message_loop.h"
#include "testing/run_loop.h"

namespace host::mpris {
namespace {

// Runs the loop until done or two seconds of real time have passed.
bool RunUntil(platform::MessageLoop& loop, const std::function<bool()>& done) {
  return testing_support::RunLoopUntil(loop, done, std::chrono::seconds(2), 20);
}

gboolean CountAndStop(gpointer count) {
  ++*static_cast<int*>(count);
  return G_SOURCE_REMOVE;
}

class GlibPumpTest : public ::testing::Test {
 protected:
  GlibPumpTest() : context_(g_main_context_new()), pump_(loop_, context_) {}
  ~GlibPumpTest() override { g_main_context_unref(context_); }

  void Attach(GSource* source, int* count) {
    g_source_set_callback(source, &CountAndStop, count, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
  }

  platform::MessageLoop loop_;
  GMainContext* context_;
  GlibPump pump_;
};

// A source attached after the pump last asked the context: the context's
// wake-up descriptor brings the loop round, as it does for what GDBus's
// worker thread attaches.
TEST_F(GlibPumpTest, SourcesAttachedFromAnotherThreadAreDispatchedOnTheLoop) {
  int count = 0;
  std::thread other([&] { Attach(g_idle_source_new(), &count); });
  other.join();
  EXPECT_TRUE(RunUntil(loop_, [&] { return count == 1; }));
}

// A timeout wants no descriptor: the pump's timer on the loop fires it, once.
TEST_F(GlibPumpTest, TimeoutsFireFromTheLoopsTimer) {
  int count = 0;
  Attach(g_timeout_source_new(30), &count);
  pump_.DispatchReady();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil(loop_, [&] { return count == 1; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
  for (int i = 0; i < 5; ++i) loop_.RunOnce(10);
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace host::mpris
