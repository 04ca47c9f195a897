#include "platform/text.h"

#include <arpa/inet.h>

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Reduces a result to -1, 0 or 1, since CompareNoCase promises only a sign, not a magnitude.
int Sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
  const char* a;
  const char* b;
  int sign;
};

TEST(CompareNoCaseTest, OrdersLikeStrcmpWithAsciiFolded) {
  const CompareCase cases[] = {
      {"", "", 0},
      {"play", "PLAY", 0},
      {"Playlist", "pLAYLIST", 0},
      {"a", "B", -1},
      {"B", "a", 1},
      {"ab", "abc", -1},
      {"ABC", "ab", 1},
      {"", "a", -1},
      // Letters fold to lower case, so '_' (0x5F) sorts before any letter.
      {"_", "a", -1},
      {"_", "A", -1},
      {"[", "z", -1},
      // Bytes above 127 compare as unsigned and sort after ASCII.
      {"\xC3\xA9", "z", 1},
      {"z", "\xC3\xA9", -1},
      {"\x80", "\x7F", 1},
      {"\xFF", "\x80", 1},
      // Only ASCII folds: E-acute upper and lower case stay different.
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", -1},
      {"song\xC3\xA9", "SONG\xC3\xA9", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.a + "\" vs \"" + c.b + "\"");
    EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign);
    // Swapping the arguments must flip the sign; LessNoCase needs this to be a strict weak order.
    EXPECT_EQ(Sign(CompareNoCase(c.b, c.a)), -c.sign);
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.sign == 0);
  }
}

TEST(CompareNoCaseTest, EmbeddedNulAndPrefixesAreNotEqual) {
  // The explicit length keeps the bytes from the NUL on; a view built from the bare literal would
  // stop at "ab" and compare equal.
  EXPECT_FALSE(EqualsNoCase(std::string_view("ab\0c", 4), "ab"));
  EXPECT_LT(CompareNoCase("ab", std::string_view("ab\0", 3)), 0);
}

TEST(LessNoCaseTest, KeysDifferingOnlyInAsciiCaseCollapse) {
  // The first two names fold together, but the accented pair differs in a non-ASCII byte (0xA9
  // against 0x89) and stays apart, so four names leave three keys.
  std::set<std::string, LessNoCase> names{"C:/Music/Song.mp3", "c:/music/SONG.MP3",
                                          "C:/Music/Song\xC3\xA9.mp3", "c:/music/song\xC3\x89.mp3"};
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(names.count("C:/MUSIC/song.mp3"), 1u);
}

struct DottedCase {
  const char* text;
  unsigned char bytes[4];  // network order, as they lie in memory
};

TEST(DottedAddressTest, ValidTextsConvertBothWays) {
  const DottedCase cases[] = {
      {"192.168.0.5", {192, 168, 0, 5}},
      {"127.0.0.1", {127, 0, 0, 1}},
      {"0.0.0.0", {0, 0, 0, 0}},
      {"10.0.255.1", {10, 0, 255, 1}},
      {"255.255.255.255", {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::uint32_t expected;
    std::memcpy(&expected, c.bytes, 4);
    EXPECT_EQ(DottedToAddress(c.text), expected);
    EXPECT_EQ(AddressToDotted(expected), c.text);
  }
}

TEST(DottedAddressTest, EmptyOrMalformedGivesAllOnes) {
  const char* const cases[] = {
      "",         "1.2.3",     "1.2.3.4.5", "256.1.1.1",  "1.2.3.-4", " 1.2.3.4",
      "1.2.3.4 ", "1..3.4",    "a.b.c.d",   "0x7f.0.0.1", "127.1",    "1.2.3.4/8",
      "::1",      "1.2.3.4\n", "01.2.3.4",  "1.2.3.",     ".1.2.3",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DottedToAddress(text), 0xFFFFFFFFu);
  }
  EXPECT_EQ(DottedToAddress(nullptr), 0xFFFFFFFFu);
}

TEST(CopyCutTest, CutsToCapacityAndAlwaysTerminates) {
  struct Case {
    std::size_t capacity;
    const char* src;
    const char* expected;
  } cases[] = {
      {5, "abc", "abc"}, {3, "abc", "abc"}, {2, "abc", "ab"}, {0, "abc", ""}, {4, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    char buffer[16];
    // The filler exposes both a missing terminator and a write past the end. With capacity 2,
    // "abc" becomes 'a', 'b', NUL, and index 3 onward must still hold '#'.
    std::memset(buffer, '#', sizeof buffer);
    CopyCut(buffer, c.capacity, c.src);
    EXPECT_STREQ(buffer, c.expected);
    // Nothing past capacity + 1 bytes is touched.
    for (std::size_t i = c.capacity + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(FindNoCaseTest, FindsTheFirstFromWhereItIsAskedInAnyCase) {
  const struct {
    std::string_view text, needle;
    std::size_t from, found;
  } cases[] = {
      {"GET /?Action=play", "?action=", 0, 5},
      {"a&PASSWORD=x&password=y", "&password=", 2, 12},
      {"abc", "", 1, 1},
      {"abc", "", 3, 3},
      {"abc", "", 4, std::string_view::npos},
      {"abc", "abcd", 0, std::string_view::npos},
      {"abcabc", "ABC", 1, 3},
      {"\xC4x", "\xE4X", 0, std::string_view::npos},
      // A first letter that leads nowhere, in one case, before the match in
      // the other; a match that ends the text; one only just too long.
      {"aXAb", "ab", 0, 2},
      {"xyzAB", "ab", 0, 3},
      {"xyzA", "ab", 0, std::string_view::npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindNoCase(c.text, c.needle, c.from), c.found) << c.text << " / " << c.needle;
  }
}

}  // namespace
}  // namespace platform
