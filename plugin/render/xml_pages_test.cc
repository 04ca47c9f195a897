// Every XML answer must be a well-formed document whatever the player's tags
// hold; xmllint, a parser that does not share our code, is the judge.
#include <gtest/gtest.h>

#include <string>

#include "testing/http_answer.h"
#include "testing/page_fixture.h"

namespace {

class XmlPagesTest : public PageTest {
 protected:
  // True when xmllint accepts the body of the answer as a document.
  bool WellFormed(const std::string& answer) {
    EXPECT_NE(answer.find("\n\n"), std::string::npos) << answer;
    std::string complaints;
    const bool ok =
        testing_support::XmlWellFormed(dir(), testing_support::AnswerBody(answer), &complaints);
    if (!ok) ADD_FAILURE() << complaints << answer;
    return ok;
  }
};

TEST_F(XmlPagesTest, XmllintCatchesABrokenDocument) {
  // The judge itself can fail: an unescaped ampersand is refused, the
  // escaped one accepted.
  EXPECT_FALSE(testing_support::XmlWellFormed(
      dir(), "<?xml version=\"1.0\"?>\n<response>Rock & Roll</response>\n"));
  EXPECT_TRUE(testing_support::XmlWellFormed(
      dir(), "<?xml version=\"1.0\"?>\n<response>Rock &amp; Roll</response>\n"));
}

TEST_F(XmlPagesTest, EveryPageKindIsWellFormedWithHostileTexts) {
  // File names are bytes, and tags can carry control characters: neither
  // may break the document.
  const std::string nasty =
      "Rock & Roll <Live> 'n' \"more\" ]]> caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5"
      " Latin-1 caf\xE9 bell\x07 esc\x1B lone\x80 cut\xE2\x82 surrogate\xED\xA0\x80 "
      "not\xEF\xBF\xBF";
  for (int i = 0; i < 3; ++i) {
    FakePlayer::Song song;
    song.file = "/music/" + nasty + std::to_string(i) + ".mp3";
    for (const char* tag : {"artist", "title", "album", "track", "year", "comment", "genre"}) {
      song.tags[tag] = nasty;
    }
    song.length_seconds = 200 + i;
    player().playlist.push_back(song);
  }
  player().status = 1;
  state().lists.blockList.Add(player().playlist[1].file);
  state().lists.blockList.Add("/gone/" + nasty);
  state().lists.songQueue.Enqueue(2);
  state().lists.songQueue.Enqueue(9);
  state().response.SetExtendedFormat(
      "$playlist_id$$song_artist$$song_title$$song_album$$song_filename$$song_length$$song_track$"
      "$song_year$$song_comments$$song_genre$");
  state().SetStylesheet(dir() + "Rock & Roll <'\">.css");
  state().SetLogFile(dir() + nasty + ".log");
  host() = "host<&>";

  for (const char* info : {"id", "basic", "extended", "filename"}) {
    SCOPED_TRACE(info);
    EXPECT_TRUE(
        WellFormed(Answer("xml", info, [](ResponseWriter& w) { w.SendCurrentSongPage(); })));
    EXPECT_TRUE(
        WellFormed(Answer("xml", info, [](ResponseWriter& w) { w.SendIndexedSongPage(1); })));
    EXPECT_TRUE(
        WellFormed(Answer("xml", info, [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); })));
    EXPECT_TRUE(WellFormed(Answer("xml", info, [](ResponseWriter& w) {
      w.SendSpecialResponsePage(SpecialListKind::kBlock);
    })));
    EXPECT_TRUE(WellFormed(Answer("xml", info, [](ResponseWriter& w) {
      w.SendSpecialResponsePage(SpecialListKind::kQueue);
    })));
  }
  EXPECT_TRUE(
      WellFormed(Answer("xml", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); })));
  EXPECT_TRUE(WellFormed(Answer("xml", "", [](ResponseWriter& w) { w.SendAuthFailurePage(); })));
  // A message formatted with an outside text.
  EXPECT_TRUE(WellFormed(
      Answer("xml", "", [&](ResponseWriter& w) { w.SendMessagePage("Loaded " + nasty); })));
  EXPECT_TRUE(WellFormed(Answer("xml", "", [](ResponseWriter& w) { w.SendMessagePage(""); })));
}

}  // namespace
