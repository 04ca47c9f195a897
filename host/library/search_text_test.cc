#include "host/library/search_text.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(SearchExpressionTest, QuotesEveryWordAndMatchesTheLastAsAPrefix) {
  struct Case {
    const char* typed;
    const char* expression;
  };
  const Case cases[] = {
      {"", ""},
      {"   \t", ""},
      {"b", "\"b\"*"},
      {"bjork jo", "\"bjork\" \"jo\"*"},
      {"  bjork   jo", "\"bjork\" \"jo\"*"},
      {"bjork ", "\"bjork\""},  // a space after the word: the word is done
      {"AC/DC", "\"AC/DC\"*"},
      // Query syntax is taken as text: no column filter, no operator, no
      // unbalanced quote.
      {"title:x OR y", "\"title:x\" \"OR\" \"y\"*"},
      {"say \"hi", "\"say\" \"\"\"hi\"*"},
      {"a*b -c", "\"a*b\" \"-c\"*"},
      {"Bj\xC3\xB6rk", "\"Bj\xC3\xB6rk\"*"},
  };
  for (const Case& c : cases) EXPECT_EQ(SearchExpression(c.typed), c.expression) << c.typed;
}

}  // namespace
}  // namespace host
