#include "plugin/render/status_page.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/page_fixture.h"

namespace {

using StatusPageTest = PageTest;

// A playing song 3:20 long, 1:05 in, at volume 50 of the web's scale, with
// shuffle on, a playlist of 3, two queued and one blocked.
void PlayingState(FakePlayer& player, PluginState& state) {
  player.playlist.resize(3);
  player.playlist[1].length_seconds = 200;
  player.position = 1;
  player.status = 1;
  player.elapsed_ms = 65250;
  player.volume = 125;
  player.shuffle = 1;
  player.generation = 41;
  state.lists.songQueue.Enqueue(2);
  state.lists.songQueue.Enqueue(0);
  state.lists.blockList.Add("/m/x.mp3");
}

TEST_F(StatusPageTest, XmlHoldsOneElementEachAndTheDiagnostics) {
  PlayingState(player(), state());
  const std::string page = Answer("xml", "", [&](ResponseWriter& w) {
    w.SendStatusPage(ReadNowPlaying(state().hwndWinamp, state().lists, false));
  });
  EXPECT_EQ(page, expected::OkXml("<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n"
                                  "\t<now_playing>\n"
                                  "\t\t<state>play</state>\n"
                                  "\t\t<position>1</position>\n"
                                  "\t\t<elapsed_ms>65250</elapsed_ms>\n"
                                  "\t\t<length_ms>200000</length_ms>\n"
                                  "\t\t<volume>50</volume>\n"
                                  "\t\t<muted>0</muted>\n"
                                  "\t\t<shuffle>1</shuffle>\n"
                                  "\t\t<repeat>0</repeat>\n"
                                  "\t\t<pl_length>3</pl_length>\n"
                                  "\t\t<pl_generation>41</pl_generation>\n"
                                  "\t\t<queue_length>2</queue_length>\n"
                                  "\t\t<block_length>1</block_length>\n"
                                  "\t</now_playing>\n" +
                                  expected::DiagnosticsXml(nullptr, "play", "1:05", 1, 0, 3) +
                                  "</response>\n\n"));
}

TEST_F(StatusPageTest, HtmlIsATableOfTheSameUnderItsTitle) {
  PlayingState(player(), state());
  player().status = 3;
  const std::string page = Answer("html", "", [&](ResponseWriter& w) {
    w.SendStatusPage(ReadNowPlaying(state().hwndWinamp, state().lists, false));
  });
  auto row = [](const char* label, const char* name, const char* value) {
    return std::string("\t\t<tr>\n\t\t\t<td id=\"StatusName\"><p id=\"status_title\">") + label +
           "</p></td>\n\t\t\t<td id=\"StatusValue\"><p id=\"" + name + "\">" + value +
           "</p></td>\n\t\t</tr>\n";
  };
  EXPECT_EQ(
      page,
      expected::OkHtml(
          expected::HtmlHead("Quelvar: Status") + "<body>\n\t<table id=\"status_table\">\n" +
          row("State", "state", "pause") + row("Playlist Position", "position", "1") +
          row("Elapsed (ms)", "elapsed_ms", "65250") + row("Length (ms)", "length_ms", "200000") +
          row("Volume", "volume", "50") + row("Muted", "muted", "0") +
          row("Shuffle", "shuffle", "1") + row("Repeat", "repeat", "0") +
          row("Playlist Length", "pl_length", "3") +
          row("Playlist Generation", "pl_generation", "41") +
          row("Queue Length", "queue_length", "2") + row("Block List Length", "block_length", "1") +
          "\t</table>\n" + expected::DiagnosticsHtml("pause", "1:05", 1, 0, 3) + "</html>\n\n"));
}

TEST_F(StatusPageTest, ReadsStoppedUnknownMutedAndEmptyStates) {
  const struct {
    const char* what;
    int status;
    bool has_length;
    int player_volume;
    bool mute_remembered;
    const char* state_word;
    std::int64_t length_ms;
    bool muted;
  } cases[] = {
      {"stopped", 0, true, 250, false, "stop", 200000, false},
      {"any other answer is stopped", 7, true, 250, false, "stop", 200000, false},
      {"length unknown", 1, false, 255, false, "play", -1, false},
      {"muted by the web", 1, true, 0, true, "play", 200000, true},
      {"volume 0 without a mute", 1, true, 0, false, "play", 200000, false},
      {"a mute remembered, the volume set since", 1, true, 50, true, "play", 200000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    player().playlist.assign(2, FakePlayer::Named("/m/a.mp3"));
    player().playlist[0].length_seconds = 200;
    player().playlist[0].has_length = c.has_length;
    player().position = 0;
    player().status = c.status;
    player().volume = c.player_volume;
    const NowPlaying now = ReadNowPlaying(state().hwndWinamp, state().lists, c.mute_remembered);
    EXPECT_STREQ(now.state, c.state_word);
    EXPECT_EQ(now.length_ms, c.length_ms);
    EXPECT_EQ(now.muted, c.muted);
  }
  player().playlist.clear();
  const NowPlaying empty = ReadNowPlaying(state().hwndWinamp, state().lists, false);
  EXPECT_EQ(empty.pl_length, 0);
  EXPECT_EQ(empty.length_ms, -1);
  EXPECT_EQ(empty.queue_length, 0u);
}

TEST_F(StatusPageTest, ArtIsWrittenOnlyWhenThereIsOne) {
  NowPlaying now;
  std::string out;
  AppendNowPlayingXml(out, now);
  EXPECT_EQ(out.find("<art>"), std::string::npos);
  now.art = "/?action=art&pos=3";
  out.clear();
  AppendNowPlayingXml(out, now, "\t");
  EXPECT_NE(out.find("\t<block_length>0</block_length>\n\t<art>/?action=art&amp;pos=3</art>\n"),
            std::string::npos)
      << out;
}

TEST(PlayerToWebVolumeTest, EveryWebVolumeReadsBackAsItWasSet) {
  for (int web = 0; web <= 100; ++web) {
    EXPECT_EQ(PlayerToWebVolume(web * 5 / 2), web) << web;
  }
  EXPECT_EQ(PlayerToWebVolume(255), 100) << "the player's own full volume";
  EXPECT_EQ(PlayerToWebVolume(1), 1) << "anything above silence shows";
  EXPECT_EQ(PlayerToWebVolume(-3), 0);
}

}  // namespace
