#include "plugin/render/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/render/page_builder.h"
#include "testing/page_fixture.h"

namespace {

using DiagnosticsTest = PageTest;

// What the player answers, the time format asked for, and what the block
// must then say of the status and the elapsed time.
struct BlockState {
  LRESULT playing, elapsed_ms, shuffle, repeat;
  int length;
  int time_format;
  const char* status;
  const char* elapsed;
};

TEST_F(DiagnosticsTest, BlockInBothFormatsAndBothTimeFormats) {
  using Case = BlockState;
  const Case cases[] = {
      {1, 125400, 0, 0, 3, 0, "play", "2:05"},
      {1, 125400, 0, 0, 3, 1, "play", "125"},
      {3, 59999, 1, 0, 1, 0, "pause", "0:59"},
      {3, 60000, 0, 1, 1, 0, "pause", "1:00"},
      {0, 5400000, 0, 0, 0, 0, "stop", "90:00"},  // minutes never wrap into hours
      {2, 999, 7, -4, 0, 1, "stop", "0"},         // any non-zero flag shows as 1
      {1, 0, 0, 0, 12, 0, "play", "0:00"},
      // A hand-edited time format shows the default minutes and seconds.
      {1, 125400, 0, 0, 3, 2, "play", "2:05"},
      {1, 125400, 0, 0, 3, -1, "play", "2:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.elapsed_ms) + " format " + std::to_string(c.time_format));
    player().status = c.playing;
    player().elapsed_ms = c.elapsed_ms;
    player().shuffle = c.shuffle;
    player().repeat = c.repeat;
    player().playlist.assign(static_cast<std::size_t>(c.length), FakePlayer::Song{});
    state().response.nTimeFormat = c.time_format;
    int shuffle = c.shuffle != 0 ? 1 : 0;
    int repeat = c.repeat != 0 ? 1 : 0;

    PageBuilder html(state(), cache(), request(), FORMAT_HTML);
    AppendDiagnosticsHtml(html);
    EXPECT_EQ(html.text(),
              expected::DiagnosticsHtml(c.status, c.elapsed, shuffle, repeat, c.length));

    PageBuilder xml(state(), cache(), request(), FORMAT_XML);
    AppendDiagnosticsXml(xml, std::nullopt);
    EXPECT_EQ(xml.text(),
              expected::DiagnosticsXml(nullptr, c.status, c.elapsed, shuffle, repeat, c.length));
  }
}

// The block's text is kept from one page to the next: each step below
// changes one thing the block shows (or, within one second, nothing it
// shows), and every page must show the state of its own moment.
TEST_F(DiagnosticsTest, KeptTextFollowsEveryChangeOfWhatItShows) {
  using Step = BlockState;
  const Step steps[] = {
      {0, 1000, 0, 0, 2, 0, "stop", "0:01"}, {0, 1999, 0, 0, 2, 0, "stop", "0:01"},
      {0, 2000, 0, 0, 2, 0, "stop", "0:02"}, {1, 2000, 0, 0, 2, 0, "play", "0:02"},
      {1, 2000, 1, 0, 2, 0, "play", "0:02"}, {1, 2000, 1, 1, 2, 0, "play", "0:02"},
      {1, 2000, 1, 1, 3, 0, "play", "0:02"}, {1, 2000, 1, 1, 3, 1, "play", "2"},
      {3, 2000, 1, 1, 3, 1, "pause", "2"},   {3, 2000, 1, 1, 3, 1, "pause", "2"},
      {3, -1500, 1, 1, 3, 1, "pause", "-1"}, {3, -500, 1, 1, 3, 1, "pause", "0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.status) + " " + std::to_string(s.elapsed_ms) + " " +
                 std::to_string(s.length) + " format " + std::to_string(s.time_format));
    player().status = s.playing;
    player().elapsed_ms = s.elapsed_ms;
    player().shuffle = s.shuffle;
    player().repeat = s.repeat;
    player().playlist.assign(static_cast<std::size_t>(s.length), FakePlayer::Song{});
    state().response.nTimeFormat = s.time_format;
    const int shuffle = s.shuffle != 0 ? 1 : 0;
    const int repeat = s.repeat != 0 ? 1 : 0;
    // The two formats in turn, and a message's info in the XML one.
    PageBuilder html(state(), cache(), request(), FORMAT_HTML);
    AppendDiagnosticsHtml(html);
    EXPECT_EQ(html.text(),
              expected::DiagnosticsHtml(s.status, s.elapsed, shuffle, repeat, s.length));
    PageBuilder xml(state(), cache(), request(), FORMAT_XML);
    AppendDiagnosticsXml(xml, "a & b");
    EXPECT_EQ(xml.text(), expected::DiagnosticsXml("a &amp; b", s.status, s.elapsed, shuffle,
                                                   repeat, s.length));
  }
}

TEST_F(DiagnosticsTest, AsksThePlayerInOrderForEveryBlock) {
  PageBuilder page(state(), cache(), request(), FORMAT_XML);
  AppendDiagnosticsXml(page, "note");
  AppendDiagnosticsXml(page, std::nullopt);
  std::vector<LPARAM> asked;
  for (const FakePlayer::Call& call : player().calls) asked.push_back(call.operation);
  const std::vector<LPARAM> once = {IPC_ISPLAYING, IPC_GETOUTPUTTIME, IPC_GET_SHUFFLE,
                                    IPC_GET_REPEAT, IPC_GETLISTLENGTH};
  std::vector<LPARAM> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(asked, twice);
  // The info child only where a text is given.
  EXPECT_EQ(page.text().find("<info>"), page.text().rfind("<info>"));
  EXPECT_NE(page.text().find("\t\t<info>note</info>\n\t\t<status>"), std::string::npos);
}

}  // namespace
