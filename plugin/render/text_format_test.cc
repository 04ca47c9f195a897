/*
 * Compares AppendFormat's exact output with a table of formats and arguments, then tries texts
 * that a formatter relying on terminators or a fixed buffer would get wrong.
 */
#include "plugin/render/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(AppendFormatTest, PlaceholdersAsThePagesUseThem) {
  struct Case {
    const char* format;
    // Only refers to its elements; they live as long as cases because the braces there initialize
    // this member directly.
    std::initializer_list<FormatArg> args;
    const char* text;
  };
  const Case cases[] = {
      {"%d", {0}, "0"},
      {"%d|%d", {-125, INT_MAX}, "-125|2147483647"},
      {"%0d:%02d", {3, 5}, "3:05"},
      {"%0d:%02d", {0, -1}, "0:-1"},  // the sign counts toward the width
      {"%0d:%02d", {-2, -5}, "-2:-5"},
      {"%03d", {-5}, "-05"},
      {"%02d", {123}, "123"},
      {"%4d", {2006}, "2006"},
      {"%4d", {99}, "  99"},
      {"%4d", {-7}, "  -7"},
      {"%d", {LONG_MIN}, "-9223372036854775808"},
      {"<%s>%s</%s>", {"a", "", "a"}, "<a></a>"},
      {"100%% %s", {"sure"}, "100% sure"},
      {"no placeholders", {}, "no placeholders"},
      // Programming errors write nothing for the placeholder and read nothing
      // they should not.
      {"[%s][%d]", {}, "[][]"},
      {"[%s]", {7}, "[]"},
      {"[%d]", {"text"}, "[]"},
      {"tail %", {}, "tail "},
  };
  for (const Case& c : cases) {
    // The prefix shows that formatting appends and leaves earlier text alone.
    std::string out = "pre:";
    AppendFormat(out, c.format, c.args);
    EXPECT_EQ(out, std::string("pre:") + c.text) << c.format;
  }
}

TEST(AppendFormatTest, TextsNeedNoTerminatorAndMayBeLong) {
  std::string long_text(5000, 'x');
  // "ef" follows these three bytes in memory, so reading on to the terminator would give "bcdef"
  // instead of "bcd".
  std::string_view part = std::string_view("abcdef").substr(1, 3);
  std::string out;
  AppendFormat(out, "%s|%s|%s", {part, long_text, static_cast<const char*>(nullptr)});
  EXPECT_EQ(out, "bcd|" + long_text + "|");
}

}  // namespace
