#include "plugin/render/song_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EscapeTest, Xml) {
  EXPECT_EQ(EscapeXml("Rock & Roll <Live>"), "Rock &amp; Roll &lt;Live&gt;");
  EXPECT_EQ(EscapeXml("\"it's\""), "&quot;it&apos;s&quot;");
  EXPECT_EQ(EscapeXml("Bj\xC3\xB6rk"), "Bj\xC3\xB6rk");
  EXPECT_EQ(EscapeXml(""), "");
  EXPECT_EQ(EscapeXml("&amp;"), "&amp;amp;");
}

TEST(EscapeTest, Html) {
  EXPECT_EQ(EscapeHtml("Rock & Roll <Live>"), "Rock &amp; Roll &lt;Live&gt;");
  EXPECT_EQ(EscapeHtml("a\"b'c"), "a&quot;b&#39;c");
  EXPECT_EQ(EscapeHtml("\"><script>x</script>"), "&quot;&gt;&lt;script&gt;x&lt;/script&gt;");
  EXPECT_EQ(EscapeHtml("Bj\xC3\xB6rk"), "Bj\xC3\xB6rk");
}

// Every byte value, alone and between others, at the start and at the end:
// the five specials change, each to its own entity; for XML, so does every
// byte a document may not hold there (a control character, or a byte above
// 127 that starts no character), to U+FFFD. The appending forms keep what
// out held.
TEST(EscapeTest, EachByteAloneStaysOrBecomesItsEntity) {
  const auto entity = [](char c, bool html) -> std::string {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': return "&amp;";
      case '<': return "&lt;";
      case '>': return "&gt;";
      case '"': return "&quot;";
      case '\'': return html ? "&#39;" : "&apos;";
      case '\t':
      case '\n':
      case '\r': return std::string(1, c);
      default: break;
    }
    if (!html && (byte < 0x20 || byte > 0x7F)) return "\xEF\xBF\xBD";
    return std::string(1, c);
  };
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const std::string text = std::string(1, c) + "ab" + c + "z" + c;
    for (bool html : {false, true}) {
      const std::string e = entity(c, html);
      const std::string want = e + "ab" + e + "z" + e;
      EXPECT_EQ(html ? EscapeHtml(text) : EscapeXml(text), want) << value;
      std::string out = "kept";
      if (html) {
        AppendEscapedHtml(out, text);
      } else {
        AppendEscapedXml(out, text);
      }
      EXPECT_EQ(out, "kept" + want) << value;
    }
  }
}

// XML keeps a well-formed UTF-8 character of a code point XML allows and
// replaces each byte of anything else; HTML keeps all of it. A character cut
// by the text's end or bound counts as broken.
TEST(EscapeTest, XmlKeepsOnlyWellFormedCharactersItAllows) {
  const std::string bad = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string xml;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},                              // U+00E9
      {"\xC2\x80 \xDF\xBF", "\xC2\x80 \xDF\xBF"},                  // both ends of two bytes
      {"\xE0\xA0\x80 \xED\x9F\xBF", "\xE0\xA0\x80 \xED\x9F\xBF"},  // U+0800, U+D7FF
      {"\xEE\x80\x80 \xEF\xBF\xBD", "\xEE\x80\x80 \xEF\xBF\xBD"},  // U+E000, U+FFFD
      {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
      {"\x7F", "\x7F"},                   // DEL is allowed
      {"\xC0\x80", bad + bad},            // a longer form of NUL
      {"\xE0\x80\x80", bad + bad + bad},  // a longer form
      {"\xF0\x80\x80\x80", bad + bad + bad + bad},
      {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", bad + bad + bad + bad},
      {"\xEF\xBF\xBE \xEF\xBF\xBF", bad + bad + bad + " " + bad + bad + bad},  // U+FFFE, U+FFFF
      {"caf\xE9", "caf" + bad},                                                // Latin-1
      {"\xE2\x82", bad + bad},                                                 // cut by the end
      {"\xE2\x82x\xA9", bad + bad + "x" + bad},
      {"\xC3"
       "z",
       bad + "z"},  // a lead without its follower
      {"a\x01"
       "b\x1F"
       "c",
       "a" + bad + "b" + bad + "c"},
      {std::string("a\0b", 3), "a" + bad + "b"},  // NUL in a text of known length
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeXml(c.text), c.xml) << c.text;
    EXPECT_EQ(EscapeHtml(c.text), c.text) << c.text;
  }
  // The terminated form stops at its bound, and a NUL ends its text even
  // inside a character.
  std::string cut;
  AppendEscapedXml(cut, "\xE2\x82\xAC", 2);
  EXPECT_EQ(cut, bad + bad);
  std::string ended;
  AppendEscapedXml(ended, "\xE2\x82\0\xAC", std::string_view::npos);
  EXPECT_EQ(ended, bad + bad);
  std::string whole;
  AppendEscapedXml(whole, "\xE2\x82\xAC", std::string_view::npos);
  EXPECT_EQ(whole, "\xE2\x82\xAC");
}

// The terminated-text forms end at the first NUL or after max_length bytes,
// whichever comes first.
TEST(EscapeTest, TerminatedTextsEndAtTheirNulOrTheirLimit) {
  const char text[] = "a<b\0c>";  // a NUL inside, and the array's own at the end
  struct Case {
    std::size_t max_length;
    const char* xml;
    const char* html;
  };
  const Case cases[] = {
      {std::string_view::npos, "a&lt;b", "a&lt;b"},
      {sizeof text, "a&lt;b", "a&lt;b"},
      {3, "a&lt;b", "a&lt;b"},
      {2, "a&lt;", "a&lt;"},
      {1, "a", "a"},
      {0, "", ""},
  };
  for (const Case& c : cases) {
    std::string xml = "kept";
    AppendEscapedXml(xml, text, c.max_length);
    EXPECT_EQ(xml, std::string("kept") + c.xml) << c.max_length;
    std::string html = "kept";
    AppendEscapedHtml(html, text, c.max_length);
    EXPECT_EQ(html, std::string("kept") + c.html) << c.max_length;
  }
  std::string quoted;
  AppendEscapedHtml(quoted, "'\"'", std::string_view::npos);
  EXPECT_EQ(quoted, "&#39;&quot;&#39;");
  AppendEscapedXml(quoted, nullptr, std::string_view::npos);
  EXPECT_EQ(quoted, "&#39;&quot;&#39;");
}

// Song fields are scanned many bytes at a time: a special or a NUL is found
// at every offset of texts shorter and longer than such a stride, in both
// escapes and in the bounded and terminated forms, and nothing is read past
// the text (the sanitizer build checks that).
TEST(EscapeTest, SpecialsAndNulsAreFoundAtEveryOffsetOfLongerTexts) {
  const std::string entities[][2] = {{"&amp;", "&amp;"},
                                     {"&lt;", "&lt;"},
                                     {"&gt;", "&gt;"},
                                     {"&quot;", "&quot;"},
                                     {"&apos;", "&#39;"}};
  const char specials[] = {'&', '<', '>', '"', '\''};
  for (std::size_t length : {15, 16, 17, 31, 32, 33, 47}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (std::size_t k = 0; k < sizeof specials; ++k) {
        std::string text(length, 'x');
        text[at] = specials[k];
        const std::string before(at, 'x');
        const std::string after(length - at - 1, 'x');
        for (int html = 0; html < 2; ++html) {
          const std::string want = before + entities[k][html] + after;
          std::string view_form;
          std::string bounded_form;
          if (html) {
            AppendEscapedHtml(view_form, std::string_view(text));
            AppendEscapedHtml(bounded_form, text.data(), text.size());
          } else {
            AppendEscapedXml(view_form, std::string_view(text));
            AppendEscapedXml(bounded_form, text.data(), text.size());
          }
          EXPECT_EQ(view_form, want) << length << " " << at << " " << k;
          EXPECT_EQ(bounded_form, want) << length << " " << at << " " << k;
        }
      }
      // A NUL ends a terminated text; in a text of known length it is kept
      // for HTML and replaced for XML.
      std::string text(length, 'y');
      text[at] = '\0';
      std::string terminated;
      AppendEscapedXml(terminated, text.data(), text.size());
      EXPECT_EQ(terminated, std::string(at, 'y')) << length << " " << at;
      std::string whole;
      AppendEscapedHtml(whole, std::string_view(text));
      EXPECT_EQ(whole, text) << length << " " << at;
      std::string xml_whole;
      AppendEscapedXml(xml_whole, std::string_view(text));
      EXPECT_EQ(xml_whole,
                std::string(at, 'y') + "\xEF\xBF\xBD" + std::string(length - at - 1, 'y'))
          << length << " " << at;
      // A character of two bytes stays whole at every offset, across the
      // scan's strides too; a lone byte above 127 is replaced.
      if (at + 1 < length) {
        std::string accented(length, 'y');
        accented.replace(at, 2, "\xC3\xA9");
        std::string bounded_form;
        AppendEscapedXml(bounded_form, accented.data(), accented.size());
        EXPECT_EQ(bounded_form, accented) << length << " " << at;
        EXPECT_EQ(EscapeXml(accented), accented) << length << " " << at;
      }
      std::string lone(length, 'y');
      lone[at] = '\x80';
      EXPECT_EQ(EscapeXml(lone),
                std::string(at, 'y') + "\xEF\xBF\xBD" + std::string(length - at - 1, 'y'))
          << length << " " << at;
    }
  }
}

TEST(DecodeQueryValueTest, Cases) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"my%20style+sheet.css", "my style sheet.css"},
      {"50%", "50%"},
      {"50%4", "50%4"},
      {"a%00b", "a"},
      {"%2F%2f", "//"},
      {"%41%4a%4A", "AJJ"},
      {"%C3%A9", "\xC3\xA9"},
      {"a+b++", "a b  "},
      {"%2B", "+"},
      {"%25", "%"},
      {"%252", "%2"},  // decoded once only
      // The two characters read as a number the way the C library does.
      {"%4g", "\x04"},
      {"% 9", "\x09"},
      {"%-1", "\xFF"},
      {"%zzb", ""},  // no digit reads as 0, which ends the text
      {"x%+Ay", "x\x0Ay"},
      {"", ""},
      {std::string("ab\0cd", 5), "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeQueryValue(c.text), c.expected) << c.text;
}

}  // namespace
