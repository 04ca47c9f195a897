#include "host/mpris/mpris_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_loop.h"

namespace host::mpris {
namespace {

// Restores an environment variable when the test ends.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

struct NoBusCase {
  const char* what;
  const char* address;  // DBUS_SESSION_BUS_ADDRESS
  const char* runtime;  // XDG_RUNTIME_DIR
  const char* note;
};

// Without a bus the service says why once and is not there; it starts none
// (no "autolaunch:" of a daemon for the player).
TEST(MprisServiceTest, WithoutASessionBusSaysSoOnceAndIsNotThere) {
  const NoBusCase cases[] = {
      {"nothing names a bus", nullptr, "/nonexistent-runtime", "no session bus: no MPRIS"},
      {"the named bus is not there", "unix:path=/nonexistent-runtime/bus", nullptr,
       "cannot reach the session bus"},
  };
  for (const NoBusCase& c : cases) {
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
    ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
    platform::MessageLoop loop;
    std::vector<std::string> notes;
    MprisOptions options;
    options.note = [&](const std::string& text) { notes.push_back(text); };
    EXPECT_EQ(MprisService::Start(loop, nullptr, std::move(options)), nullptr) << c.what;
    ASSERT_EQ(notes.size(), 1u) << c.what;
    EXPECT_EQ(notes[0].rfind(c.note, 0), 0u) << c.what << ": " << notes[0];
  }
}

}  // namespace
}  // namespace host::mpris
