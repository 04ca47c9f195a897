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
  // The input is printed on a failure, since the rows of the table share this one check.
  for (const auto& c : cases) EXPECT_EQ(MenuLabel(c.text), c.label) << c.text;
}

// Well-formed characters stay, at the ends of each length's range; each
// maximal subpart of an ill-formed sequence becomes one U+FFFD: a lone or
// surplus continuation byte, a byte that is never a lead, a lead whose
// second byte is out of its range (the longer forms, the surrogates, beyond
// U+10FFFF) alone, and a character cut short together with what it has.
TEST(DesktopTextTest, ValidUtf8ReplacesEachMaximalIllFormedSubpart) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"07 Plain Name.flac", "07 Plain Name.flac"},
      {"\xC2\x80 \xDF\xBF \xC3\xA9t\xC3\xA9", "\xC2\x80 \xDF\xBF \xC3\xA9t\xC3\xA9"},
      {"\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF",
       "\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF"},
      {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
      {r + " stays", r + " stays"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"07 bad\xFF\xFE name \xC3(", "07 bad" + r + r + " name " + r + "("},
      {"caf\xE9", "caf" + r},  // Latin-1
      {"\x80", r},
      {"\x80\xBF", r + r},
      {"\xC3\xA9\xA9", "\xC3\xA9" + r},  // one continuation too many
      {"\xC3\xC3\xA9", r + "\xC3\xA9"},  // a lead before a lead
      {"\xC0\x80 \xC1\xBF", r + r + " " + r + r},
      {"\xE0\x80\x80", r + r + r},
      {"\xF0\x80\x80\x80", r + r + r + r},
      {"\xED\xA0\x80", r + r + r},
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\xF5\x80 \xF8 \xFF", r + r + " " + r + " " + r},
      {"\xE2\x82", r},  // cut by the end
      {"\xE2\x82x", r + "x"},
      {"\xF0\x9F\x8E", r},
      {"\xF0\x9F\x8E\xC3\xA9", r + "\xC3\xA9"},
      {"\xE2\x82\xE2\x82\xAC", r + "\xE2\x82\xAC"},
      // The example of the Unicode standard's chapter on conversion.
      {"a\xF1\x80\x80\xE1\x80\xC2"
       "b\x80"
       "c\x80\xBF"
       "d",
       "a" + r + r + r + "b" + r + "c" + r + r + "d"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.text), c.shown) << c.text;
}

// The cases cover both line endings, a last line without one, and a foreign host, which gives no
// path at all. In "%zz" the digits are not hex and "%4" ends too early, so both stay literal. The
// accented name is compared as UTF-8 bytes.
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
