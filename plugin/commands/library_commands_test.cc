// The library commands over the fake player, with a small library answered
// by a procedure put over its window the way a player of version 6 answers
// IPC_LIBRARY_...: what each command asks, the pages it answers, and its
// refusals.
#include "plugin/commands/library_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/command_fixture.h"

namespace command_test {
namespace {

// One track as the stub library keeps it. EmitTrack lends out pointers into these strings, so a
// track has to stay in place until the query that reports it has finished.
struct StubTrack {
  long long id;
  std::string path, artist, album, title;
  int track, year, length_ms;
};

// What the library holds and what it was last asked.
struct StubLibrary {
  std::vector<StubTrack> tracks;
  // The code of the last library message received. A test sets it back to 0 before a request that
  // must be refused, and a value still 0 afterwards proves that the library was not asked.
  LPARAM operation = 0;
  // Copies of the strings in the last query, so they stay readable after the command has returned.
  std::string text, album;
  long long offset = 0, limit = 0;
  // Borrowed from the fixture; an accepted add appends to this player's playlist.
  FakePlayer* player = nullptr;
  // The window procedure that LibraryProc replaced. It is null until InstallLibrary runs, and
  // messages outside the library range are forwarded to it.
  WNDPROC below = nullptr;
};
// A window procedure receives no pointer of its own, so LibraryProc finds the stub through this
// global. The fixture's constructor sets it and the destructor clears it, which allows one live
// fixture at a time.
StubLibrary* g_library = nullptr;

// Reports one track through the query's callback, while the query is still being answered. The row
// is a local and its strings are borrowed, so whatever the callback wants to keep it must copy
// before it returns.
void EmitTrack(const libraryQueryStruct& query, const StubTrack& t) {
  libraryRowStruct row{};
  row.kind = LIBRARY_ROW_TRACK;
  row.library_id = t.id;
  row.path = t.path.c_str();
  // The stub has no data for these fields, and row{} left them null; an empty string gives the
  // reader of the row valid text instead.
  row.name = row.album_artist = row.genre = "";
  row.artist = t.artist.c_str();
  row.album = t.album.c_str();
  row.title = t.title.c_str();
  row.track = t.track;
  row.year = t.year;
  row.length_ms = t.length_ms;
  query.row(query.context, &row);
}

// Builds the artist and album rows, where just name, year and tracks carry data. A year of 0
// becomes an empty cell on the album page, as "Untitled" shows.
void EmitNamed(const libraryQueryStruct& query, libraryRowKind kind, const char* name, int year,
               long long tracks) {
  libraryRowStruct row{};
  row.kind = kind;
  row.path = row.artist = row.album_artist = row.album = row.title = row.genre = "";
  row.name = name;
  row.year = year;
  row.tracks = tracks;
  query.row(query.context, &row);
}

// Answers the library messages by working on the struct whose address arrives in wparam:
// libraryAddStruct for an add, libraryQueryStruct for the rest. Results go back through that same
// struct and the row callback, while the return value only tells how the request went.
LRESULT LibraryProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  StubLibrary& library = *g_library;
  // The range test needs the other library codes to lie between these two. Every other message
  // must go on to the procedure below, or the fake player would stop answering its ordinary
  // questions.
  if (msg != WM_USER || lparam < IPC_LIBRARY_ARTISTS || lparam > IPC_LIBRARY_ADD) {
    return platform::CallWindowProc(library.below, hwnd, msg, wparam, lparam);
  }
  // Recorded before the request is judged, so an add that ends in a refusal still counts as asked.
  library.operation = lparam;
  if (lparam == IPC_LIBRARY_ADD) {
    auto& add = *reinterpret_cast<libraryAddStruct*>(wparam);
    for (const StubTrack& t : library.tracks) {
      if (t.id != add.library_id) continue;
      // Reached only once the id has matched, so an unknown id is reported as unknown even when
      // the playlist is full.
      if (library.player->playlist.size() >= library.player->max_playlist) {
        return IPC_LIBRARY_PLAYLIST_FULL;
      }
      library.player->playlist.push_back(FakePlayer::Named(t.path));
      // Positions count from zero: an append that makes the playlist three entries long reports 2.
      add.position = static_cast<int>(library.player->playlist.size()) - 1;
      return IPC_LIBRARY_ANSWERED;
    }
    return IPC_LIBRARY_UNKNOWN_ID;
  }
  auto& query = *reinterpret_cast<libraryQueryStruct*>(wparam);
  library.text = query.text;
  library.album = query.album;
  library.offset = query.offset;
  library.limit = query.limit;
  if (lparam == IPC_LIBRARY_ARTISTS) {
    EmitNamed(query, LIBRARY_ROW_ARTIST, "Bj\xC3\xB6rk", 0, 2);
    EmitNamed(query, LIBRARY_ROW_ARTIST, "Rock & Roll <Live>", 0, 1);
    // Larger than the two rows sent, so a page that counted its rows instead of printing the
    // library's total would fail the test.
    query.total = 12;
  } else if (lparam == IPC_LIBRARY_ALBUMS) {
    EmitNamed(query, LIBRARY_ROW_ALBUM, "Post", 1995, 2);
    EmitNamed(query, LIBRARY_ROW_ALBUM, "Untitled", 0, 1);
    query.total = 2;
  } else {
    // Search and track browsing both end here. The stub lists all its tracks whatever the text,
    // offset and limit are, so the tests check what was asked separately from what is listed.
    for (const StubTrack& t : library.tracks) EmitTrack(query, t);
    query.total = 40;
  }
  return IPC_LIBRARY_ANSWERED;
}

// Prepares the stub's tracks and a playlist of two entries, but leaves the player without a
// library until a test calls InstallLibrary. That lets one test check how the commands behave when
// nothing answers them.
class LibraryCommandTest : public CommandTest {
 protected:
  LibraryCommandTest() {
    // Track 7 has every field filled and letters outside ASCII. Track 8 has markup characters, an
    // empty album, zero numbers and a negative length, so escaping and absent values are exercised
    // too.
    library_.tracks = {
        {7, "/m/Bj\xC3\xB6rk/Post/01 Army of Me.flac", "Bj\xC3\xB6rk", "Post", "Army of Me", 1,
         1995, 234500},
        {8, "/m/r&r.ogg", "Rock & Roll <Live>", "", "Untitled", 0, 0, -1},
    };
    library_.player = &player;
    g_library = &library_;
    SetPlaylist(2);
  }
  ~LibraryCommandTest() override { g_library = nullptr; }

  // Gives the fake player the library.
  void InstallLibrary() { library_.below = platform::SetWindowProc(player.main(), &LibraryProc); }

  // Cuts the page from the first marker up to, but not including, the second, which keeps the
  // diagnostics out of the comparison. When a marker is absent the whole answer comes back with a
  // prefix, so the failed comparison shows the page.
  static std::string Body(const std::string& answer, const char* from, const char* to) {
    const std::size_t begin = answer.find(from);
    // If from was not found, begin is npos and this search fails as well, so the test below can
    // check both results together.
    const std::size_t end = answer.find(to, begin);
    if (begin == std::string::npos || end == std::string::npos) return "(missing) " + answer;
    return answer.substr(begin, end - begin);
  }

  StubLibrary library_;
};

TEST_F(LibraryCommandTest, SearchDecodesItsTextAndListsTracksWithTheirIdsAndTheTotal) {
  InstallLibrary();
  // The text holds an encoded ampersand, %26, which must not end the parameter: the query has to
  // be split at "&" before its values are decoded. The "+" becomes a space.
  Run("search&q=J%C3%B3ga+%C3%BCber%26co&offset=2&limit=5&output=xml");
  EXPECT_EQ(library_.operation, IPC_LIBRARY_SEARCH);
  // The literal is split because a hex escape takes in every hex digit after it; "be" directly
  // after \xBC would be read as part of the escape.
  EXPECT_EQ(library_.text,
            "J\xC3\xB3ga \xC3\xBC"
            "ber&co")
      << "form-decoded as UTF-8";
  EXPECT_EQ(library_.offset, 2);
  EXPECT_EQ(library_.limit, 5);
  EXPECT_EQ(Body(last_answer, "<response>", "\t<diagnostics>"),
            "<response>\n"
            "\t<total>40</total>\n"
            "\t<songlist>\n"
            "\t\t<song>\n"
            "\t\t\t<library_id>7</library_id>\n"
            "\t\t\t<playlist_id>-1</playlist_id>\n"
            "\t\t\t<song_artist>Bj\xC3\xB6rk</song_artist>\n"
            "\t\t\t<song_title>Army of Me</song_title>\n"
            "\t\t\t<song_album>Post</song_album>\n"
            "\t\t</song>\n"
            "\t\t<song>\n"
            "\t\t\t<library_id>8</library_id>\n"
            "\t\t\t<playlist_id>-1</playlist_id>\n"
            "\t\t\t<song_artist>Rock &amp; Roll &lt;Live&gt;</song_artist>\n"
            "\t\t\t<song_title>Untitled</song_title>\n"
            "\t\t\t<song_album></song_album>\n"
            "\t\t</song>\n"
            "\t</songlist>\n");

  // In HTML, with the fields of the extended format the user chose.
  state.response.SetExtendedFormat("$song_filename$$song_length$$song_track$$song_year$");
  Run("search&q=army&info=extended");
  EXPECT_EQ(library_.offset, 0) << "absent reads 0";
  EXPECT_EQ(library_.limit, 0);
  // The format's fields become columns after library_id. The length 234500 ms is cut to whole
  // seconds, 3:54, and -1 prints as 0:-1, while a track number or year of 0 leaves its cell empty.
  EXPECT_EQ(Body(last_answer, "<body>", "\t</table>"),
            "<body>\n"
            "\t<p id=\"total\">40</p>\n"
            "\t<table id=\"song_table\">\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Header\"><p id=\"library_id\">library_id</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"song_filename\">song_filename</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"song_length\">song_length</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"song_track\">song_track</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"song_year\">song_year</p></td>\n"
            "\t\t</tr>\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Element\"><p id=\"library_id\">7</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_filename\">/m/Bj\xC3\xB6rk/Post/01 Army of "
            "Me.flac</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_length\">3:54</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_track\">1</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_year\">1995</p></td>\n"
            "\t\t</tr>\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Element\"><p id=\"library_id\">8</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_filename\">/m/r&amp;r.ogg</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_length\">0:-1</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_track\"></p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"song_year\"></p></td>\n"
            "\t\t</tr>\n");
  EXPECT_NE(last_answer.find("<title>Quelvar: Library Search</title>"), std::string::npos);
  EXPECT_NE(last_answer.find("diagnostics_table"), std::string::npos) << "the state block";
  EXPECT_TRUE(player.CallsOf(IPC_GET_EXTENDED_FILE_INFO).empty())
      << "the fields come from the library, not the player's tag questions";
}

TEST_F(LibraryCommandTest, BrowseListsArtistsAlbumsAndTracksByKind) {
  InstallLibrary();
  // The capital letter shows that kind is compared without regard to case.
  Run("browse&kind=Artists&output=xml&limit=2");
  EXPECT_EQ(library_.operation, IPC_LIBRARY_ARTISTS);
  EXPECT_EQ(library_.limit, 2);
  EXPECT_EQ(
      Body(last_answer, "<response>", "\t<diagnostics>"),
      "<response>\n\t<total>12</total>\n\t<artistlist>\n"
      "\t\t<artist>\n\t\t\t<name>Bj\xC3\xB6rk</name>\n\t\t\t<tracks>2</tracks>\n\t\t</artist>\n"
      "\t\t<artist>\n\t\t\t<name>Rock &amp; Roll &lt;Live&gt;</name>\n"
      "\t\t\t<tracks>1</tracks>\n\t\t</artist>\n"
      "\t</artistlist>\n");

  // The artist to filter by travels in the query's text field, for albums here and for tracks
  // below; the album name has a field of its own.
  Run("browse&kind=albums&artist=Bj%C3%B6rk");
  EXPECT_EQ(library_.operation, IPC_LIBRARY_ALBUMS);
  EXPECT_EQ(library_.text, "Bj\xC3\xB6rk");
  EXPECT_EQ(Body(last_answer, "<body>", "\t</table>"),
            "<body>\n\t<p id=\"total\">2</p>\n\t<table id=\"album_table\">\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Header\"><p id=\"name\">name</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"year\">year</p></td>\n"
            "\t\t\t<td id=\"Header\"><p id=\"tracks\">tracks</p></td>\n"
            "\t\t</tr>\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Element\"><p id=\"name\">Post</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"year\">1995</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"tracks\">2</p></td>\n"
            "\t\t</tr>\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Element\"><p id=\"name\">Untitled</p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"year\"></p></td>\n"
            "\t\t\t<td id=\"Element\"><p id=\"tracks\">1</p></td>\n"
            "\t\t</tr>\n");
  EXPECT_NE(last_answer.find("<title>Quelvar: Library Albums</title>"), std::string::npos);

  // Escapes with lower-case hex digits decode to the same bytes as the upper-case ones above. The
  // negative offset has to arrive unchanged, since the command leaves its handling to the library.
  Run("browse&kind=tracks&album=Post&artist=Bj%c3%b6rk&offset=-3&output=xml&info=id");
  EXPECT_EQ(library_.operation, IPC_LIBRARY_TRACKS);
  EXPECT_EQ(library_.text, "Bj\xC3\xB6rk");
  EXPECT_EQ(library_.album, "Post");
  EXPECT_EQ(library_.offset, -3) << "the player takes a negative offset as 0";
  // With info=id a song holds the two ids and nothing more, so its closing tag follows playlist_id
  // directly.
  EXPECT_NE(last_answer.find("\t\t\t<library_id>7</library_id>\n\t\t\t<playlist_id>-1</playlist_id>"
                             "\n\t\t</song>\n"),
            std::string::npos)
      << last_answer;

  // A kind has no default and must match as a whole word: "artist" is refused although "artists"
  // is valid.
  const struct {
    const char* query;
  } refused[] = {{"browse"}, {"browse&kind="}, {"browse&kind=folders"}, {"browse&kind=artist"}};
  for (const auto& c : refused) {
    // The last browse left its own code here, so without this reset the check below could not show
    // that nothing was asked.
    library_.operation = 0;
    EXPECT_EQ(Run(c.query).message, kKindInvalidText) << c.query;
    EXPECT_EQ(library_.operation, 0) << c.query << ": nothing asked";
  }
}

// The steps build on each other: the playlist has two entries at first, three after id 7 and four
// after id 8, and the later checks count on those sizes.
TEST_F(LibraryCommandTest, AddAppendsOrQueuesAndRefusesBadIds) {
  InstallLibrary();
  Page page = Run("add&id=7");
  EXPECT_EQ(page.kind, "indexed");
  EXPECT_EQ(page.ids, (std::vector<std::string>{"2"})) << "the new entry's position";
  EXPECT_EQ(player.playlist.size(), 3u);
  EXPECT_EQ(player.playlist[2].file, library_.tracks[0].path);
  EXPECT_TRUE(state.lists.songQueue.Empty());

  // Queueing also appends to the playlist; the queue then receives the new entry's position, 3,
  // and not the library id 8.
  page = Run("add&id=8&to=QUEUE");
  EXPECT_EQ(page.ids, (std::vector<std::string>{"3"}));
  EXPECT_EQ(std::vector<int>(state.lists.songQueue.begin(), state.lists.songQueue.end()),
            (std::vector<int>{3}));

  // An id must consist of digits, be above zero and fit its type, so signs and trailing letters
  // are invalid. Id 9 is well formed and gets its refusal from the library. The "to=top" case uses
  // a known id, so only the target can be at fault.
  const struct {
    const char* query;
    const char* message;
  } refused[] = {
      {"add", kLibraryIdInvalidText},
      {"add&id=", kLibraryIdInvalidText},
      {"add&id=abc", kLibraryIdInvalidText},
      {"add&id=0", kLibraryIdInvalidText},
      {"add&id=-7", kLibraryIdInvalidText},
      {"add&id=7x", kLibraryIdInvalidText},
      {"add&id=+7", kLibraryIdInvalidText},
      {"add&id=99999999999999999999999", kLibraryIdInvalidText},
      {"add&id=9", kLibraryIdUnknownText},
      {"add&id=7&to=top", kToInvalidText},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Run(c.query).message, c.message) << c.query;
  }
  EXPECT_EQ(player.playlist.size(), 4u) << "no refusal added anything";
  // Equal to the present size, so the next add finds its track but no room.
  player.max_playlist = 4;
  EXPECT_EQ(Run("add&id=7&to=queue").message, kPlaylistFullText);
  // The one entry is position 3 from the accepted add. A failed add must leave the queue alone, or
  // it would hold a position with no playlist entry behind it.
  EXPECT_EQ(std::distance(state.lists.songQueue.begin(), state.lists.songQueue.end()), 1)
      << "nothing queued";
}

// InstallLibrary is not called here, so the library messages go to the fake player's own procedure
// and each command must notice that no library answered.
TEST_F(LibraryCommandTest, WithoutALibraryEachCommandSaysSo) {
  for (const char* query : {"search&q=a", "browse&kind=artists", "browse&kind=albums&artist=x",
                            "browse&kind=tracks", "add&id=3", "add&id=3&to=queue"}) {
    const Page page = Run(query);
    EXPECT_EQ(page.message, kNoLibraryText) << query;
  }
  EXPECT_EQ(player.playlist.size(), 2u);
  EXPECT_TRUE(state.lists.songQueue.Empty());
  // The missing text takes precedence over the missing library, so these requests get a different
  // message from the ones above.
  EXPECT_EQ(Run("search&q=").message, kQueryMissingText);
  EXPECT_EQ(Run("search").message, kQueryMissingText);
  EXPECT_EQ(Run("search&q=%00x").message, kQueryMissingText) << "a decoded NUL ends the text";
}

}  // namespace
}  // namespace command_test
