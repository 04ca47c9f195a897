// The state the event streams send is the status answer's: after any run of
// volume commands (a mute, an unmute, a volume set by number, a mute at 0)
// a stream's event and the status command say the same, "muted" included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/command_fixture.h"
#include "testing/http_answer.h"

namespace {

using command_test::Between;
using command_test::CommandTest;
using testing_support::AnswerBody;

// The elements of a status answer (inside <now_playing>, a line each) or of
// an event (inside <status>, on one line), as "name=value" lines.
std::string Elements(const std::string& xml) {
  std::string out;
  for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const std::size_t close = xml.find('>', at);
    if (close == std::string::npos || xml[at + 1] == '/') continue;
    const std::string name = xml.substr(at + 1, close - at - 1);
    const std::size_t end = xml.find("</" + name + ">", close);
    if (end == std::string::npos || xml.find('<', close + 1) != end) continue;
    out += name + "=" + xml.substr(close + 1, end - close - 1) + "\n";
  }
  return out;
}

class EventFeedTest : public CommandTest {
 protected:
  std::string StatusElements() {
    return Elements(
        Between(AnswerBody(Send("status&output=xml")), "<now_playing>", "</now_playing>"));
  }
  std::string EventElements() {
    return Elements(Between(AnswerBody(Send("events")), "data: <status>", "</status>"));
  }
};

TEST_F(EventFeedTest, AStreamAndTheStatusAnswerSayTheSameAfterEveryVolumeCommand) {
  const struct {
    const char* what;
    int volume_before;  // the player's own, 0..255
    std::vector<const char*> commands;
    const char* muted;
  } cases[] = {
      {"no command", 128, {}, "0"},
      {"the volume set to 0 by number is no mute", 128, {"volume&pos=0"}, "0"},
      {"the player at 0 by itself is no mute", 0, {}, "0"},
      {"a mute", 128, {"volume&type=mute"}, "1"},
      {"a mute at volume 0", 0, {"volume&type=mute"}, "1"},
      {"a mute and its unmute", 128, {"volume&type=mute", "volume&type=unmute"}, "0"},
      {"a mute, then a volume set", 128, {"volume&type=mute", "volume&pos=40"}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RememberedVolume() = kNoRememberedVolume;
    SetPlaylist(3);
    player.position = 1;
    player.status = 1;
    player.volume = c.volume_before;
    for (const char* command : c.commands) Send(command);
    const std::string status = StatusElements();
    EXPECT_NE(status.find("\nmuted=" + std::string(c.muted) + "\n"), std::string::npos) << status;
    EXPECT_EQ(EventElements(), status);
  }
}

}  // namespace
