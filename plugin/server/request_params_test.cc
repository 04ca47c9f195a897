#include "plugin/server/request_params.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "sdk/player_operations.h"
#include "testing/fake_player.h"

namespace {

struct ExtractCase {
  const char* text;
  const char* start;
  const char* end;
  const char* expected;
};

TEST(ExtractBetweenTest, Cases) {
  const ExtractCase cases[] = {
      // Markers ignore letter case; the action runs up to " HTTP".
      {"GET /?ACTION=Play HTTP/1.1", "?action=", " HTTP", "Play"},
      {"GET /?action=queue&pos=12&output=xml HTTP/1.1", "?action=", " HTTP",
       "queue&pos=12&output=xml"},
      // The action must directly follow the question mark.
      {"GET /?foo=1&action=play HTTP/1.1", "?action=", " HTTP", ""},
      // No end marker after the start: the rest of the text.
      {"GET /?action=play\r\nHost: x\r\n", "?action=", " HTTP", "play\r\nHost: x\r\n"},
      {"queue&pos=7&output=xml", "&pos=", "&", "7"},
      {"queue&POS=7", "&pos=", "&", "7"},
      {"queue&pos=7&output=xml", "&id=", "&", ""},
      {"queue&pos=&output=xml", "&pos=", "&", ""},
      // The first occurrence of the start marker counts.
      {"a&pos=1&pos=2", "&pos=", "&", "1"},
      // An empty start marker means the beginning.
      {"abc", "", "&", "abc"},
      {"ab&c", "", "&", "ab"},
      {"", "", "&", ""},
      // Markers together longer than the text: nothing, even when the start
      // marker is there; a copy of the text when the start marker is empty.
      {"?action=ab", "?action=", " HTTP", ""},
      {"ab", "", "abc", "ab"},
      // Exactly as long as the text: the normal rules apply.
      {"?action=ab HTTP", "?action=", " HTTP", "ab"},
      {"xy&", "xy", "&", ""},
      // The end marker is searched only after the start marker.
      {"&b=1&a=2", "&a=", "&", "2"},
      // Start marker at the very end.
      {"text&pos=", "&pos=", "&", ""},
  };
  for (const ExtractCase& c : cases) {
    EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected)
        << "text \"" << c.text << "\" start \"" << c.start << "\" end \"" << c.end << "\"";
  }
}

TEST(ExtractBetweenTest, FoldsOnlyAsciiLetters) {
  // "\xC3\x89" (É) and "\xC3\xA9" (é) differ in a byte that is not ASCII.
  EXPECT_EQ(ExtractBetween("&\xC3\x89=1", "&\xC3\xA9=", "&"), "");
  EXPECT_EQ(ExtractBetween("&\xC3\xA9=1", "&\xC3\xA9=", "&"), "1");
}

TEST(ReadNumberTest, Cases) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"12", 12},
      {"12abc", 12},
      {"3x", 3},
      {"x", 0},
      {"abc", 0},
      {"", 0},
      {"-5", -5},
      {"+7", 7},
      {"  42", 42},
      {"\t\n 9", 9},
      {"- 5", 0},
      {"--5", 0},
      {"007", 7},
      {"1 2", 1},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(IsValidPositionTest, AsksThePlayerEachTime) {
  platform::MessageLoop loop;
  testing_support::FakePlayer player;
  player.SetFiles({"0", "1", "2", "3", "4"});
  const struct {
    int position;
    bool valid;
  } cases[] = {{0, true},   {4, true},        {5, false},      {6, false},
               {-1, false}, {INT_MIN, false}, {INT_MAX, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidPosition(player.main(), c.position), c.valid) << c.position;
  }

  // The length is asked anew: a playlist that shrank makes old positions invalid.
  player.calls.clear();
  player.playlist.clear();
  EXPECT_FALSE(IsValidPosition(player.main(), 0));
  EXPECT_EQ(player.CallsOf(IPC_GETLISTLENGTH).size(), 1u);
  player.SetFiles(std::vector<std::string>(10, "song"));
  EXPECT_TRUE(IsValidPosition(player.main(), 9));
}

}  // namespace
