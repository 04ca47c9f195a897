#include "host/desktop/desktop_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::desktop {
namespace {

TEST(DesktopTextTest, MenuLabelsKeepEveryCharacterLiteral) {
  const struct {
    const char* text;
    const char* label;
  } cases[] = {
      {"Winamp Quelvar v0.70", "Winamp Quelvar v0.70"},
      {"AC/DC Remote", "AC\\/DC Remote"},
      {"C:\\Plugins", "C:\\\\Plugins"},
      {"_hidden_name", "\\_hidden_name"},
      {"Rock & Roll", "Rock && Roll"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuLabel(c.text), c.label) << c.text;
}

TEST(DesktopTextTest, DroppedPathsFromUriListsAndPlainPaths) {
  const struct {
    const char* text;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///music/a.flac\r\nfile:///music/b.ogg\r\n", {"/music/a.flac", "/music/b.ogg"}},
      {"file:///music/My%20Song%2C%20Live.flac", {"/music/My Song, Live.flac"}},
      {"file://localhost/music/x.flac\n", {"/music/x.flac"}},
      {"file://otherhost/music/x.flac\n", {}},
      {"# a comment\n\n/music/plain path.mp3\n", {"/music/plain path.mp3"}},
      {"http://radio.example/stream\n", {"http://radio.example/stream"}},
      {"file:///bad%zzescape%4", {"/bad%zzescape%4"}},
      {"file:///%C3%A9t%C3%A9.flac", {"/\xC3\xA9t\xC3\xA9.flac"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DroppedPaths(c.text), c.paths) << c.text;
}

TEST(DesktopTextTest, ClockText) {
  EXPECT_EQ(ClockText(0), "0:00");
  EXPECT_EQ(ClockText(59999), "0:59");
  EXPECT_EQ(ClockText(61000), "1:01");
  EXPECT_EQ(ClockText(3600000 + 62000), "1:01:02");
  EXPECT_EQ(ClockText(-1), "");
}

}  // namespace
}  // namespace host::desktop
