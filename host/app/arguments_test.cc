/*
 * Checks the command line parser against a table of argument lists, and the help text against
 * passages it must contain. Each table row runs through one test body, which captures standard
 * error around the parse and then compares either the usage message or the parsed fields. The help
 * test captures standard output and searches it.
 */
#include "host/app/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::app {
namespace {

// One row of the table. For a row that expects a usage error only argv and status count; the other
// fields are fillers, since the test returns before it compares them.
struct ParseCase {
  std::vector<const char*> argv;  // without the program name
  int status;                     // -1: good
  std::string plugin_folder;      // the system folder; "/default" has the user folder "/user"
  // Only the kind is compared, so the file name in a wav: value is not checked by these rows.
  OutputChoice::Kind output;
  std::vector<std::string> paths;
  bool headless;
  // Defaulted so that rows without a library file can leave it out.
  std::string library_file = "";
};

class ParseArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgumentsTest, GivesTheOptionsAndPathsOrAUsageError) {
  const ParseCase& c = GetParam();
  // The parser skips the first element, so the program name has to stand there or the row's first
  // argument would be lost.
  std::vector<const char*> argv = {kProgram};
  argv.insert(argv.end(), c.argv.begin(), c.argv.end());
  Arguments args;
  testing::internal::CaptureStderr();
  const int status =
      ParseArguments(static_cast<int>(argv.size()), argv.data(), {"/default", "/user"}, &args);
  // Fetching the text also ends the capture, so it is done before any check can fail or return.
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, c.status);
  if (c.status != -1) {
    EXPECT_NE(errors.find("Try 'quelvar-player --help'."), std::string::npos) << errors;
    return;
  }
  // A good command line must parse without a word on standard error.
  EXPECT_EQ(errors, "");
  EXPECT_EQ(args.plugins.system_folder, c.plugin_folder);
  // An explicit folder is loaded alone, where it is, as it always was.
  EXPECT_EQ(args.plugins.user_folder, c.plugin_folder == "/default" ? "/user" : "");
  EXPECT_EQ(args.output.kind, c.output);
  EXPECT_EQ(args.paths, c.paths);
  EXPECT_EQ(args.headless, c.headless);
  EXPECT_EQ(args.library_file, c.library_file);
}

using Kind = OutputChoice::Kind;
// The rows pair the two spellings of an option and cover the edges: no arguments at all, a lone
// "-", an empty --plugins= that falls back to the defaults, dashed paths after "--", and values
// that are missing, empty or unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTest,
    testing::Values(
        ParseCase{{}, -1, "/default", Kind::kAuto, {}, false},
        ParseCase{{"a.mp3", "-", "b/"}, -1, "/default", Kind::kAuto, {"a.mp3", "-", "b/"}, false},
        ParseCase{{"--plugins", "/p", "--headless", "x"}, -1, "/p", Kind::kAuto, {"x"}, true},
        ParseCase{{"--plugins=/q", "--output=null"}, -1, "/q", Kind::kNull, {}, false},
        ParseCase{{"--plugins="}, -1, "/default", Kind::kAuto, {}, false},
        ParseCase{{"--output", "wav:/tmp/o.wav"}, -1, "/default", Kind::kWav, {}, false},
        ParseCase{
            {"--", "--headless", "-x"}, -1, "/default", Kind::kAuto, {"--headless", "-x"}, false},
        ParseCase{{"--library", "/l.db", "m"}, -1, "/default", Kind::kAuto, {"m"}, false, "/l.db"},
        ParseCase{{"--library=lib.db"}, -1, "/default", Kind::kAuto, {}, false, "lib.db"},
        ParseCase{{"--library"}, kExitUsage, "", Kind::kAuto, {}, false},
        ParseCase{{"--library="}, kExitUsage, "", Kind::kAuto, {}, false},
        ParseCase{{"--plugins"}, kExitUsage, "", Kind::kAuto, {}, false},
        ParseCase{{"--output"}, kExitUsage, "", Kind::kAuto, {}, false},
        ParseCase{{"--output", "loud"}, kExitUsage, "", Kind::kAuto, {}, false},
        ParseCase{{"--verbose"}, kExitUsage, "", Kind::kAuto, {}, false}));

// What a person needs told about the library: that the player writes its
// file, where, that the window searches and browses it and rebuilds it when
// its file cannot be used; and the plug-in
// folders this player loads.
TEST(PrintHelpTest, SaysThePlayerWritesTheLibraryFileAndTheWindowBrowsesIt) {
  testing::internal::CaptureStdout();
  // Two folders are given so that the help takes its two-line form, which the last passage below
  // expects.
  PrintHelp({"/usr/lib/quelvar-player/Plugins", "/home/u/.local/share/quelvar-player/Plugins"});
  const std::string help = testing::internal::GetCapturedStdout();
  // The search is exact, so each passage carries the line breaks and indentation of the help text
  // itself.
  const char* const said[] = {
      "  --library FILE the player writes its music library to FILE instead of\n"
      "                 $XDG_DATA_HOME/quelvar-player/library.db",
      "The player writes no files of\nits own but the library's file (with the -wal and -shm files",
      "the library pane beside it (a search box over\n"
      "the library, and its artists, albums and tracks to browse)",
      "a full or read-only disk) is said once\non standard error and the player goes on",
      "the window's library pane says why, and its \"Rebuild library\"\n"
      "button moves the file aside (to FILE.broken)",
      "This player's: /usr/lib/quelvar-player/Plugins\n"
      "           and /home/u/.local/share/quelvar-player/Plugins\n",
  };
  // EXPECT lets the loop go on after a miss, so one run names every passage that is absent.
  for (const char* text : said) EXPECT_NE(help.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace host::app
