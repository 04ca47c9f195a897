/*
 * Checks the song pages by comparing what a fake player's answers turn into with text put together
 * here by hand. A test sets up the player's songs and the plugin's lists, Answer sends one request
 * through a ResponseWriter for a chosen output and info value, and the reply is compared with a
 * page built from Fields, or just its positions are read out. The expected pages take the
 * playlist's length from the same fake player at the moment they are built, so a test must finish
 * changing the playlist before it asks for a page and must not change it before comparing. The
 * last test drives the same pages twice, by single questions and by runs of records, and wants
 * equal bytes.
 */
#include "plugin/render/song_pages.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "testing/page_fixture.h"

namespace {

// Each text carries the song's number, so a field taken from the wrong song shows up in a
// comparison. For i = 4 the file is "/music/4 Track.mp3", the track 5, the year 2004 and the
// length 189 seconds, shown as 3:09.
FakePlayer::Song MakeSong(int i) {
  FakePlayer::Song song;
  song.file = "/music/" + std::to_string(i) + " Track.mp3";
  song.tags = {{"artist", "Artist " + std::to_string(i)},
               {"title", "Title " + std::to_string(i)},
               {"album", "Album " + std::to_string(i)},
               {"track", std::to_string(i + 1)},
               {"year", std::to_string(2000 + i)},
               {"comment", "c" + std::to_string(i)},
               {"genre", "Jazz"}};
  song.length_seconds = 185 + i;
  return song;
}

using Fields = std::vector<std::pair<std::string, std::string>>;  // name, shown text

// Uses the names alone and ignores the texts, so a caller may pass the fields of a song or a list
// whose texts are empty.
std::string HeaderRow(const Fields& fields) {
  std::string row = "\t\t<tr>\n";
  for (const auto& [name, text] : fields) {
    row += "\t\t\t<td id=\"Header\"><p id=\"" + name + "\">" + name + "</p></td>\n";
  }
  return row + "\t\t</tr>\n";
}

// The text goes in as given: callers pass it already escaped for HTML, so that the expected page
// doesn't depend on the escaping under test.
std::string SongRow(const Fields& fields) {
  std::string row = "\t\t<tr>\n";
  for (const auto& [name, text] : fields) {
    row += "\t\t\t<td id=\"Element\"><p id=\"" + name + "\">" + text + "</p></td>\n";
  }
  return row + "\t\t</tr>\n";
}

// The XML counterpart of SongRow, where the field's name becomes the element. The text must
// already be escaped for XML, which differs from HTML in the apostrophe.
std::string SongElement(const Fields& fields) {
  std::string song = "\t\t<song>\n";
  for (const auto& [name, text] : fields)
    song += "\t\t\t<" + name + ">" + text + "</" + name + ">\n";
  return song + "\t\t</song>\n";
}

// Starts each test with songs 0 to 9 at the positions of the same numbers. Tests rely on this:
// position 9 is the last with a file, and 10 the first without one.
class SongPagesTest : public PageTest {
 protected:
  SongPagesTest() {
    for (int i = 0; i < 10; ++i) player().playlist.push_back(MakeSong(i));
  }

  // A whole song page: header row (HTML) and the songs, framed.
  std::string HtmlPage(const char* title, const Fields& header, const std::string& rows) {
    // The status, time, shuffle and repeat are fixed as those of a stopped player, so a test that
    // sets any of them can't compare with this page; only the length follows the player.
    int length = static_cast<int>(player().playlist.size());
    return expected::OkHtml(expected::HtmlHead(title) + "<body>\n\t<table id=\"song_table\">\n" +
                            HeaderRow(header) + rows + "\t</table>\n" +
                            expected::DiagnosticsHtml("stop", "0:00", 0, 0, length) +
                            "</html>\n\n");
  }
  std::string XmlPage(const std::string& songs) {
    int length = static_cast<int>(player().playlist.size());
    return expected::OkXml(
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n\t<songlist>\n" + songs +
        "\t</songlist>\n" + expected::DiagnosticsXml(nullptr, "stop", "0:00", 0, 0, length) +
        "</response>\n\n");
  }

  // The playlist_id values of an XML song page, in order.
  std::vector<int> PositionsOf(const std::string& page) {
    // Each find starts one past the last match, so the same tag is not found twice. std::stoi
    // stops at the first character that is no digit, so from "8</playlist_id>" it reads 8 and the
    // closing tag needs no search.
    const std::string open = "<playlist_id>";
    std::vector<int> positions;
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
      positions.push_back(std::stoi(page.substr(at + open.size())));
    }
    return positions;
  }
};

TEST_F(SongPagesTest, CurrentSongPageWhole) {
  // A position other than 0 shows that the page follows the player, and the artist's & < > show
  // that tags are escaped on their way into the page.
  player().position = 3;
  player().playlist[3].tags["artist"] = "Rock & Roll <Live>";
  // This page is spelled out almost whole instead of through HtmlPage, so that a mistake shared by
  // the helpers and the other tests would still show here.
  std::string html = Answer("html", "basic", [](ResponseWriter& w) { w.SendCurrentSongPage(); });
  EXPECT_EQ(html,
            "HTTP/1.1 200 OK\nDate: Sun, 01 Jan 2006 00:00:00 GMT\nContent-Type: text/html; "
            "charset=utf-8\n"
            "Content-Length: 1283\nConnection: close\n\n"
            "<html>\n<head>\n\t<title>Quelvar: Current Song in Winamp</title>\n"
            "\t<style type=\"text/css\">\nbody { color: #222; }\n\t</style>\n</head>\n"
            "<body>\n\t<table id=\"song_table\">\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Header\"><p id=\"playlist_id\">playlist_id</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"song_artist\">song_artist</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"song_title\">song_title</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"song_album\">song_album</p></td>\n"
            "\t\t</tr>\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Element\"><p id=\"playlist_id\">3</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_artist\">Rock &amp; Roll &lt;Live&gt;</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_title\">Title 3</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_album\">Album 3</p></td>\n"
            "\t\t</tr>\n"
            "\t</table>\n" +
                expected::DiagnosticsHtml("stop", "0:00", 0, 0, 10) + "</html>\n\n");

  // Content-Length counts the bytes after the blank line, from the XML declaration through the two
  // last newlines, and counts them after escaping: the artist adds 28 bytes, not its 18. Any
  // change to the frame, the tabs or the diagnostics changes the number.
  std::string xml = Answer("xml", "basic", [](ResponseWriter& w) { w.SendCurrentSongPage(); });
  EXPECT_EQ(xml,
            "HTTP/1.1 200 OK\nDate: Sun, 01 Jan 2006 00:00:00 GMT\nContent-Type: text/xml\n"
            "Content-Length: 434\nConnection: close\n\n"
            "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n\t<songlist>\n"
            "\t\t<song>\n"
            "\t\t\t<playlist_id>3</playlist_id>\n"
            "\t\t\t<song_artist>Rock &amp; Roll &lt;Live&gt;</song_artist>\n"
            "\t\t\t<song_title>Title 3</song_title>\n"
            "\t\t\t<song_album>Album 3</song_album>\n"
            "\t\t</song>\n"
            "\t</songlist>\n"
            "\t<diagnostics>\n\t\t<status>stop</status>\n\t\t<time_elapsed>0:00</time_elapsed>\n"
            "\t\t<shuffle>0</shuffle>\n\t\t<repeat>0</repeat>\n\t\t<pl_length>10</pl_length>\n"
            "\t</diagnostics>\n"
            "</response>\n\n");

  // The current song is asked for before anything else.
  ASSERT_GE(player().calls.size(), 2u);
  EXPECT_EQ(player().calls[0].operation, IPC_GETLISTPOS);
  EXPECT_EQ(player().calls[1].operation, IPC_GETPLAYLISTFILE);
  // The file name is asked for the position the first call returned, which ties the two questions
  // to the same song.
  EXPECT_EQ(player().calls[1].argument, 3u);
}

TEST_F(SongPagesTest, InfoValueChoosesTheFieldsOnEverySongPage) {
  // The fields must come out in the order of this format, not in a fixed one. The space between
  // the first two names is no field and leaves nothing in the page.
  state().response.SetExtendedFormat(
      "$song_title$ $song_length$$song_track$$song_year$$song_comments$$song_genre$$song_artist$"
      "$song_filename$$playlist_id$");
  const std::string file = "/music/4 Track.mp3";
  const Fields id = {{"playlist_id", "4"}};
  const Fields basic = {{"playlist_id", "4"},
                        {"song_artist", "Artist 4"},
                        {"song_title", "Title 4"},
                        {"song_album", "Album 4"}};
  const Fields filename = {{"song_filename", file}};
  const Fields extended = {
      {"song_title", "Title 4"},   {"song_length", "3:09"}, {"song_track", "5"},
      {"song_year", "2004"},       {"song_comments", "c4"}, {"song_genre", "Jazz"},
      {"song_artist", "Artist 4"}, {"song_filename", file}, {"playlist_id", "4"}};
  // The info value is matched without regard to case, and an empty or unknown one such as "full"
  // gives the basic fields. The cases point at the lists above, which outlive the loop.
  struct Case {
    const char* info;
    const Fields* fields;
  };
  const Case cases[] = {{"id", &id},
                        {"Id", &id},
                        {"basic", &basic},
                        {"", &basic},
                        {"full", &basic},
                        {"extended", &extended},
                        {"EXTENDED", &extended},
                        {"filename", &filename}};
  // Makes the current song the one the indexed page and the playlist page ask for, so one list of
  // fields serves all three.
  player().position = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    const Fields& f = *c.fields;
    EXPECT_EQ(Answer("html", c.info, [](ResponseWriter& w) { w.SendIndexedSongPage(4); }),
              HtmlPage("Quelvar: Indexed Song", f, SongRow(f)));
    EXPECT_EQ(Answer("xml", c.info, [](ResponseWriter& w) { w.SendIndexedSongPage(4); }),
              XmlPage(SongElement(f)));
    EXPECT_EQ(Answer("html", c.info, [](ResponseWriter& w) { w.SendCurrentSongPage(); }),
              HtmlPage("Quelvar: Current Song in Winamp", f, SongRow(f)));
    // One entry from offset 4 is the same song as index 4, and the XML frame holds no title, so
    // the expected text is that of the indexed page.
    EXPECT_EQ(Answer("xml", c.info, [](ResponseWriter& w) { w.SendPlaylistPage(4, 1); }),
              XmlPage(SongElement(f)));
  }
}

TEST_F(SongPagesTest, PlaylistRangeRules) {
  struct Case {
    int offset, limit;
    std::vector<int> positions;
  };
  // A negative offset uses up the limit first. With -3 and 5, three steps go to positions below 0
  // and two are left for songs 0 and 1. With -3 and 0 the limit is the length, 10, so seven songs
  // remain; with -20 and 0 all ten steps are used up before position 0.
  const Case cases[] = {
      {8, 5, {8, 9}},
      {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {3, 2, {3, 4}},
      {10, 0, {}},
      {10, 5, {}},
      {0, -1, {}},
      {-3, 5, {0, 1}},  // positions below 0 give no song but count
      {-3, 0, {0, 1, 2, 3, 4, 5, 6}},
      {-20, 0, {}},
      {-2, INT_MAX, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {9, INT_MAX, {9}},
      {INT_MIN, INT_MAX, {}},
      {INT_MIN, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + ", " + std::to_string(c.limit));
    // Without this the calls of earlier cases would count among the file names asked for below.
    player().calls.clear();
    std::string page =
        Answer("xml", "id", [&](ResponseWriter& w) { w.SendPlaylistPage(c.offset, c.limit); });
    EXPECT_EQ(PositionsOf(page), c.positions);
    // The player is asked for exactly the file names it lists.
    std::vector<int> asked;
    // Even with "id", which shows the position alone, a file name is asked for each entry, since
    // an entry without a file gives no song. For INT_MIN the list must be empty: the builder steps
    // over those positions in one go, without asking the player about them.
    for (const FakePlayer::Call& call : player().CallsOf(IPC_GETPLAYLISTFILE)) {
      asked.push_back(static_cast<int>(call.argument));
    }
    EXPECT_EQ(asked, c.positions);
  }

  const Fields header = {{"playlist_id", ""}};
  EXPECT_EQ(Answer("html", "id", [](ResponseWriter& w) { w.SendPlaylistPage(8, 5); }),
            HtmlPage("Quelvar: Playlist", header,
                     SongRow({{"playlist_id", "8"}}) + SongRow({{"playlist_id", "9"}})));
}

TEST_F(SongPagesTest, SpecialPagesListTheBlockListAndTheQueue) {
  // Block list: sorted without regard to case, position -1, tags asked by
  // file name even for a file no longer in the playlist.
  FakePlayer::Song gone = MakeSong(42);
  // The song goes into the library and not the playlist, so its tags can be found by file name
  // alone.
  gone.file = "/old/Gone.mp3";
  player().library.push_back(gone);
  state().lists.blockList.Add("/music/7 Track.mp3");
  state().lists.blockList.Add("/old/Gone.mp3");
  // The first expected row has this song's position and empty tags, as the name differs in case
  // from the playlist's "/music/1 Track.mp3".
  state().lists.blockList.Add("/MUSIC/1 Track.mp3");
  std::string html = Answer("html", "basic", [](ResponseWriter& w) {
    w.SendSpecialResponsePage(SpecialListKind::kBlock);
  });
  const Fields header = {{"playlist_id", ""},
                         {"song_artist", ""},
                         {"song_title", ""},
                         {"song_album", ""}};
  EXPECT_EQ(html, HtmlPage("Quelvar: Special Response", header,
                           SongRow({{"playlist_id", "-1"},
                                    {"song_artist", ""},
                                    {"song_title", ""},
                                    {"song_album", ""}}) +
                               SongRow({{"playlist_id", "-1"},
                                        {"song_artist", "Artist 7"},
                                        {"song_title", "Title 7"},
                                        {"song_album", "Album 7"}}) +
                               SongRow({{"playlist_id", "-1"},
                                        {"song_artist", "Artist 42"},
                                        {"song_title", "Title 42"},
                                        {"song_album", "Album 42"}})));
  // The block list holds file names, not positions, so the page has no reason to ask the playlist
  // for any.
  EXPECT_TRUE(player().CallsOf(IPC_GETPLAYLISTFILE).empty());

  // Queue: front to back with repeats; a position past the playlist's end is
  // skipped without a trace.
  for (int position : {3, 12, 3, 0}) state().lists.songQueue.Enqueue(position);
  std::string xml = Answer(
      "xml", "id", [](ResponseWriter& w) { w.SendSpecialResponsePage(SpecialListKind::kQueue); });
  EXPECT_EQ(xml, XmlPage(SongElement({{"playlist_id", "3"}}) + SongElement({{"playlist_id", "3"}}) +
                         SongElement({{"playlist_id", "0"}})));
  // Neither list changes.
  EXPECT_EQ(state().lists.songQueue.Size(), 4u);
  EXPECT_EQ(state().lists.blockList.Size(), 3u);

  // A value that is neither kind still gets a complete page with an empty songlist.
  EXPECT_EQ(
      Answer("xml", "id",
             [](ResponseWriter& w) { w.SendSpecialResponsePage(static_cast<SpecialListKind>(5)); }),
      XmlPage(""));
}

TEST_F(SongPagesTest, EmptyListsAndSongsWithoutAFile) {
  const Fields basic_header = {{"playlist_id", ""},
                               {"song_artist", ""},
                               {"song_title", ""},
                               {"song_album", ""}};
  // An indexed song beyond the end: the header row alone, an empty songlist.
  EXPECT_EQ(Answer("html", "", [](ResponseWriter& w) { w.SendIndexedSongPage(10); }),
            HtmlPage("Quelvar: Indexed Song", basic_header, ""));
  EXPECT_EQ(Answer("xml", "", [](ResponseWriter& w) { w.SendIndexedSongPage(-1); }), XmlPage(""));
  // Empty block list and queue.
  EXPECT_EQ(Answer("html", "",
                   [](ResponseWriter& w) { w.SendSpecialResponsePage(SpecialListKind::kBlock); }),
            HtmlPage("Quelvar: Special Response", basic_header, ""));
  EXPECT_EQ(Answer("xml", "",
                   [](ResponseWriter& w) { w.SendSpecialResponsePage(SpecialListKind::kQueue); }),
            XmlPage(""));

  // From here the expected pages show a length of 0, and a limit of 0 stands for that length, so
  // no entry is visited.
  player().playlist.clear();
  EXPECT_EQ(Answer("html", "", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); }),
            HtmlPage("Quelvar: Playlist", basic_header, ""));
  std::string xml = Answer("xml", "", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); });
  // The opening and closing tags must follow each other directly, which rules out even an empty
  // song element between them.
  EXPECT_NE(xml.find("\t<songlist>\n\t</songlist>\n"), std::string::npos);
  EXPECT_EQ(Answer("xml", "", [](ResponseWriter& w) { w.SendCurrentSongPage(); }), XmlPage(""));
}

TEST_F(SongPagesTest, ExtendedFormatWithoutFieldsGivesEmptyRows) {
  // The first two dollar signs already make a pair with no name between them, and the expected
  // pages have no field at all. The song has a file, so its empty row or element is still written;
  // a position without a file would give none.
  state().response.SetExtendedFormat("$$song_title$");
  EXPECT_EQ(Answer("html", "extended", [](ResponseWriter& w) { w.SendIndexedSongPage(2); }),
            HtmlPage("Quelvar: Indexed Song", {}, "\t\t<tr>\n\t\t</tr>\n"));
  EXPECT_EQ(Answer("xml", "extended", [](ResponseWriter& w) { w.SendIndexedSongPage(2); }),
            XmlPage("\t\t<song>\n\t\t</song>\n"));
}

TEST_F(SongPagesTest, FieldTextsAsThePlayerGivesThem) {
  std::string long_name = "/music/" + std::string(700, 'n') + ".mp3";  // past every fixed buffer
  FakePlayer::Song odd;
  odd.file = long_name;
  // Artist given, album not: the album must not repeat the artist's text.
  odd.tags = {{"artist", "Ünïcode & 'quotes' \"double\" <tag>"}, {"title", std::string(300, '<')}};
  // A length of -1 and one the player does not answer both show as 0:-1, as songs 5 and 6 below
  // expect.
  odd.length_seconds = -1;
  player().playlist[5] = odd;
  FakePlayer::Song untold = MakeSong(6);
  untold.has_length = false;  // the player does not answer the length
  player().playlist[6] = untold;
  player().playlist[7].length_seconds = 0;
  player().playlist[8].length_seconds = 600;
  state().response.SetExtendedFormat(
      "$song_artist$$song_album$$song_title$$song_length$$song_filename$");

  // The player fills at most its told capacity of 255 less the terminator.
  // Escaped, the title grows four-fold and is still written whole.
  std::string title;
  // 254 characters of the 300 arrive, and each becomes four bytes, so the expected title is 1,016
  // bytes long.
  for (int i = 0; i < 254; ++i) title += "&lt;";
  // The apostrophe is &#39; in HTML and &apos; in XML, so song 5 needs an expected artist for each
  // output. The title's &lt; is the same in both, and the other songs hold nothing to escape.
  const std::string artist_html = "Ünïcode &amp; &#39;quotes&#39; &quot;double&quot; &lt;tag&gt;";
  const std::string artist_xml = "Ünïcode &amp; &apos;quotes&apos; &quot;double&quot; &lt;tag&gt;";
  std::string html =
      Answer("html", "extended", [](ResponseWriter& w) { w.SendPlaylistPage(5, 4); });
  std::string xml = Answer("xml", "extended", [](ResponseWriter& w) { w.SendPlaylistPage(5, 4); });
  const Fields header = {{"song_artist", ""},
                         {"song_album", ""},
                         {"song_title", ""},
                         {"song_length", ""},
                         {"song_filename", ""}};
  auto song = [](const std::string& artist, const std::string& album, const std::string& t,
                 const char* length, const std::string& file) {
    return Fields{{"song_artist", artist},
                  {"song_album", album},
                  {"song_title", t},
                  {"song_length", length},
                  {"song_filename", file}};
  };
  const Fields s5h = song(artist_html, "", title, "0:-1", long_name);
  const Fields s5x = song(artist_xml, "", title, "0:-1", long_name);
  const Fields s6 = song("Artist 6", "Album 6", "Title 6", "0:-1", "/music/6 Track.mp3");
  const Fields s7 = song("Artist 7", "Album 7", "Title 7", "0:00", "/music/7 Track.mp3");
  const Fields s8 = song("Artist 8", "Album 8", "Title 8", "10:00", "/music/8 Track.mp3");
  EXPECT_EQ(html, HtmlPage("Quelvar: Playlist", header,
                           SongRow(s5h) + SongRow(s6) + SongRow(s7) + SongRow(s8)));
  EXPECT_EQ(xml, XmlPage(SongElement(s5x) + SongElement(s6) + SongElement(s7) + SongElement(s8)));
}

}  // namespace

// A player of version 4 fills the list pages' songs a run at a time; the
// pages must read byte for byte as they do from the questions of a player of
// the original operations, across runs and at the playlist's end.
TEST_F(SongPagesTest, ListPagesReadTheSameFromRunsOfRecords) {
  // Seventy songs take three runs: 0 to 31, 32 to 63, and a short one from 64 to 69.
  player().playlist.clear();
  for (int i = 0; i < 70; ++i) player().playlist.push_back(MakeSong(i));
  FakePlayer::Song odd;
  odd.file = "/music/" + std::string(400, 'n') + " <&>.mp3";
  // The album and several other tags are left out, the title is longer than the player may return,
  // and the year holds a control character and a byte that is not UTF-8, so both ways must cut,
  // escape and replace alike.
  odd.tags = {{"artist", "Ünïcode & 'q' <t>"},
              {"title", std::string(300, '<')},
              {"year", "\x01\xff"}};
  odd.has_length = false;
  player().playlist[31] = odd;                 // the last of the first run
  player().playlist[32].tags.erase("artist");  // after a song whose artist is set
  // The queue jumps back and forth and has one position beyond the end, so its entries can't all
  // be served from one run.
  for (int position : {40, 99, 3, 69}) state().lists.songQueue.Enqueue(position);
  state().response.SetExtendedFormat(
      "$playlist_id$$song_artist$$song_title$$song_album$$song_filename$$song_length$$song_track$"
      "$song_year$$song_comments$$song_genre$");

  struct Case {
    const char* output;
    const char* info;
    int offset, limit;  // the playlist page; limit -2: the queue
    std::size_t runs;   // the operations a version-4 player is asked
  };
  // A run starts at the position needed, not at a multiple of 32: songs 30 to 34 fit in one. With
  // offset -5 and limit 40, five steps are spent below 0 and songs 0 to 34 remain, which takes
  // two.
  const Case cases[] = {
      {"xml", "basic", 0, 0, 3},       {"html", "extended", 0, 0, 3}, {"xml", "extended", 30, 5, 1},
      {"html", "filename", 64, 10, 1}, {"xml", "id", -5, 40, 2},      {"xml", "extended", 69, 0, 1},
      {"html", "extended", 0, -2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.info + " " + std::to_string(c.offset) + ", " +
                 std::to_string(c.limit));
    const auto page = [&](bool batch) {
      // Switches the same player between the two ways of answering. Clearing the calls as well
      // makes the counts below belong to the page just built.
      player().answers_entry_fields = batch;
      player().calls.clear();
      return Answer(c.output, c.info, [&](ResponseWriter& w) {
        // A negative limit would list nothing on a playlist page, so -2 is free to mark the queue.
        if (c.limit == -2) {
          w.SendSpecialResponsePage(SpecialListKind::kQueue);
        } else {
          w.SendPlaylistPage(c.offset, c.limit);
        }
      });
    };
    // The page from single questions comes first and serves as the expected text; the next check
    // makes sure it really was built that way and the comparison is not between two batch pages.
    const std::string asked = page(false);
    EXPECT_FALSE(player().CallsOf(IPC_GETPLAYLISTFILE).empty());
    const std::string filled = page(true);
    EXPECT_EQ(filled, asked);
    // The count guards the saving itself: asking for a new run at each song would give the same
    // bytes but many more operations. The checks after it make sure that no single question for a
    // name, a tag or a length is mixed in.
    EXPECT_EQ(player().CallsOf(IPC_GET_ENTRY_FIELDS).size(), c.runs);
    EXPECT_TRUE(player().CallsOf(IPC_GETPLAYLISTFILE).empty());
    EXPECT_TRUE(player().CallsOf(IPC_GET_EXTENDED_FILE_INFO).empty());
    EXPECT_TRUE(player().CallsOf(IPC_GET_BASIC_FILE_INFO).empty());
  }
  EXPECT_TRUE(player().violations.empty());
}
