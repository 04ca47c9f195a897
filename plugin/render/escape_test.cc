// The escapes written in place (as song fields are) against the appending
// ones the other pages use, which song_fields_test checks on their own: the
// same bytes for every text, wherever its specials, multi-byte characters,
// broken bytes, NUL or bound fall against the 16-byte blocks of the scan.
#include "plugin/render/escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using escape::AppendEscaped;
using escape::EntityTable;
using escape::WriteEscaped;

// A value buffer as the song writer keeps one: the text, a NUL, and defined
// bytes after it, at least 16 past the bound.
struct Value {
  explicit Value(const std::string& text) : bytes(text) {
    bytes.push_back('\0');
    bytes.resize(text.size() + 300, 'z');
  }
  std::string bytes;
};

template <const EntityTable& kTable>
std::string Written(const std::string& text, std::size_t bound) {
  Value value(text);
  std::string out(6 * bound + 64, '\0');
  char* end =
      WriteEscaped<kTable, true>(out.data(), value.bytes.data(), value.bytes.data() + bound);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

template <const EntityTable& kTable>
std::string Appended(const std::string& text, std::size_t bound) {
  Value value(text);
  std::string out;
  AppendEscaped<true>(out, value.bytes.data(), value.bytes.data() + bound, kTable);
  return out;
}

template <const EntityTable& kTable>
std::string WrittenTerminated(const std::string& text) {
  std::string out(6 * text.size() + 64, '\0');
  char* end = WriteEscaped<kTable, false>(out.data(), text.c_str(), nullptr);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

template <const EntityTable& kTable>
std::string AppendedTerminated(const std::string& text) {
  std::string out;
  AppendEscaped<false>(out, text.c_str(), nullptr, kTable);
  return out;
}

std::vector<std::string> Texts() {
  std::vector<std::string> texts = {"",
                                    "Rock & Roll <Live>",
                                    "It's \"here\"",
                                    "Caf\xC3\xA9",
                                    "\xE2\x82\xAC and \xF0\x9F\x8E\xB5",
                                    "bad \xC3 \xFF \xED\xA0\x80",
                                    "ctl\x01\x1F\t\n\r\x7F",
                                    "\xEF\xBF\xBE\xEF\xBF\xBF"};
  // Specials, characters and broken bytes at every place around the first
  // two block boundaries, and a NUL inside the bound.
  for (std::size_t at = 13; at <= 34; ++at) {
    for (const std::string& piece :
         {std::string("&"), std::string("\xC3\xA9"), std::string("\xE2\x82\xAC"),
          std::string("\xC3"), std::string("\x02"), std::string(1, '\0') + "after"}) {
      texts.push_back(std::string(at, 'a') + piece + std::string(20, 'b'));
    }
  }
  texts.push_back(std::string(300, 'x'));
  return texts;
}

TEST(EscapeTest, WrittenInPlaceAsAppendedForEveryTextAndBound) {
  for (const std::string& text : Texts()) {
    for (std::size_t bound : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                              std::size_t{17}, std::size_t{33}, std::size_t{255}}) {
      SCOPED_TRACE(testing::PrintToString(text) + " within " + std::to_string(bound));
      EXPECT_EQ((Written<escape::kXmlTextTable>(text, bound)),
                (Appended<escape::kXmlTextTable>(text, bound)));
      EXPECT_EQ((Written<escape::kHtmlTextTable>(text, bound)),
                (Appended<escape::kHtmlTextTable>(text, bound)));
    }
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(WrittenTerminated<escape::kXmlTextTable>(text),
              AppendedTerminated<escape::kXmlTextTable>(text));
    EXPECT_EQ(WrittenTerminated<escape::kHtmlTextTable>(text),
              AppendedTerminated<escape::kHtmlTextTable>(text));
  }
}

TEST(EscapeTest, WrittenInPlaceSpelledOut) {
  EXPECT_EQ(Written<escape::kXmlTextTable>("a&b\xC3 <\xC3\xA9>", 255),
            "a&amp;b\xEF\xBF\xBD &lt;\xC3\xA9&gt;");
  EXPECT_EQ(Written<escape::kHtmlTextTable>("It's \"x\"", 255), "It&#39;s &quot;x&quot;");
  // The bound cuts a character: its lead byte alone is broken.
  EXPECT_EQ(Written<escape::kXmlTextTable>(std::string(16, 'a') + "\xC3\xA9", 17),
            std::string(16, 'a') + "\xEF\xBF\xBD");
}

}  // namespace
