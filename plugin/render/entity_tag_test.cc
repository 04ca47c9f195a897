/*
 * Checks the list matching against one fixed tag, and that tags are repeatable, quoted and
 * different for different bytes.
 */
#include "plugin/render/entity_tag.h"

#include <gtest/gtest.h>

namespace {

TEST(IfNoneMatchHas, MatchesTheTagWeaklyOrAnyTag) {
  struct Case {
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {"", false},
      {"\"abc\"", true},
      {"W/\"abc\"", true},
      {"\"x\", \"abc\"", true},
      {" \"x\" ,\"abc\" ", true},
      {"*", true},
      {"\"abcd\"", false},
      {"abc", false},  // a tag is quoted
      {"\"ab\"c\"", false},
      {"w/\"abc\"", false},  // the weak mark is upper case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IfNoneMatchHas(c.value, "\"abc\""), c.matches);
  }
  // The empty tag is turned away before the list is read, so even "*" does not match it.
  EXPECT_FALSE(IfNoneMatchHas("*", ""));
}

TEST(EntityTagOf, TellsVersionsApartAndIsQuoted) {
  const std::string tag = EntityTagOf("picture one");
  EXPECT_EQ(tag, EntityTagOf("picture one"));
  EXPECT_NE(tag, EntityTagOf("picture onf"));
  // The sizes 0 and 1 are part of the tags, so these two differ whatever their hashes.
  EXPECT_NE(EntityTagOf(""), EntityTagOf(std::string(1, '\0')));
  ASSERT_GE(tag.size(), 2u);
  EXPECT_EQ(tag.front(), '"');
  EXPECT_EQ(tag.back(), '"');
  // The first quote after the opening one is the last character, so none stands inside.
  EXPECT_EQ(tag.find('"', 1), tag.size() - 1);
}

}  // namespace
