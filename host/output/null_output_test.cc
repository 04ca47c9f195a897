// The silent output's handover to a prepared track, on a manual clock: the
// prepared track starts the moment the playing one reaches its length, its
// time from 0, told once; whatever drops the preparation leaves the end as
// it was.
#include "host/output/null_output.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "platform/message_loop.h"

namespace host {
namespace {

class NullOutputHandoverTest : public ::testing::Test {
 protected:
  struct Calls {
    int ends = 0;
    int starts = 0;
    std::int64_t position_at_start_ms = -1;
  };

  Output::EndCallback EndOf(Calls* calls) {
    return [calls](Output::TrackEnd) { ++calls->ends; };
  }
  void Prepare(std::int64_t length_ms, Calls* calls) {
    output_.PrepareNext("next.flac", length_ms, EndOf(calls), [this, calls] {
      ++calls->starts;
      calls->position_at_start_ms = output_.PositionMs();
    });
  }
  // Moves the clock on and runs what came due.
  void Advance(std::int64_t ms) {
    clock_.Advance(ms);
    loop_.RunOnce(0);
  }

  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_{&clock_};
  NullOutput output_{loop_};
};

TEST_F(NullOutputHandoverTest, ThePreparedTrackStartsAtTheEndWithItsTimeFromZero) {
  Calls first, second;
  output_.Play("first.flac", 3000, EndOf(&first));
  Advance(1000);
  Prepare(2000, &second);
  Advance(1999);
  EXPECT_EQ(second.starts, 0);
  Advance(1);
  EXPECT_EQ(second.starts, 1);
  EXPECT_EQ(second.position_at_start_ms, 0);
  EXPECT_EQ(first.ends, 0) << "the track that handed over was told as ended";
  Advance(500);
  EXPECT_EQ(output_.PositionMs(), 500);
  Advance(1500);
  EXPECT_EQ(second.ends, 1) << "the prepared track ends at its own length";
  EXPECT_EQ(second.starts, 1);
  EXPECT_EQ(output_.PositionMs(), 2000);
}

TEST_F(NullOutputHandoverTest, DroppingThePreparationEndsTheTrackAsBefore) {
  struct Case {
    const char* what;
    std::function<void(NullOutput&)> drop;
    int first_ends;
  };
  const Case cases[] = {
      {"cancelled", [](NullOutput& o) { o.CancelNext(); }, 1},
      {"paused and resumed",
       [](NullOutput& o) {
         o.Pause();
         o.Resume();
       },
       1},
      {"seeking", [](NullOutput& o) { o.Seek(100); }, 1},
      {"stopped", [](NullOutput& o) { o.Stop(); }, 0},
      {"a new track", [](NullOutput& o) { o.Play("other.flac", 500, nullptr); }, 0},
  };
  for (const Case& c : cases) {
    Calls first, second;
    output_.Play("first.flac", 1000, EndOf(&first));
    Prepare(2000, &second);
    Advance(100);
    c.drop(output_);
    Advance(5000);
    EXPECT_EQ(first.ends, c.first_ends) << c.what;
    EXPECT_EQ(second.starts + second.ends, 0) << c.what;
  }
  Calls second;
  Prepare(1000, &second);
  Advance(5000);
  EXPECT_EQ(second.starts, 0) << "prepared while stopped";
}

}  // namespace
}  // namespace host
