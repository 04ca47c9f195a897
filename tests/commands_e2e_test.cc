// Every web command over loopback HTTP against the real player, with the
// plug-in started the way the player starts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/basic_auth.h"
#include "testing/http_answer.h"
#include "testing/player_server.h"

namespace {

using command_test::Page;
using e2e::PlayerServer;
using ::testing::ElementsAreArray;
using testing_support::BasicAuthorization;

// One request and what its answer must be. A step that leaves out check gets a null function,
// which RunSteps skips.
struct Step {
  // The command name and then its parameters, already percent-encoded where a value needs it, as
  // in my%20list.m3u.
  std::string query;
  int status;
  const char* kind;
  std::string message;                                 // message and 401 pages
  std::vector<std::string> ids;                        // song pages
  std::function<void(PlayerServer&)> check = nullptr;  // the player or the plug-in afterwards
};

// Sends the steps in order to one server, so each step starts from the state the one before it
// left. Moving or inserting a step can change what later ones must expect. The checks are EXPECTs,
// so a failed step does not stop the run, and one wrong state can show up as several failures.
void RunSteps(PlayerServer& server, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    // All steps share the lines below, so a failure's line number does not tell which step it was;
    // the trace adds the query, also to failures raised inside check.
    SCOPED_TRACE(step.query);
    Page page = server.GetPage(step.query);
    EXPECT_EQ(page.status, step.status);
    EXPECT_EQ(page.kind, step.kind);
    // Compared for every step, so the empty message given with a song page is itself an
    // expectation.
    EXPECT_EQ(page.message, step.message);
    // Order and number count as well as the ids: a queue of 5, 3 does not match 3, 5, and an empty
    // list demands a page with no songs.
    EXPECT_THAT(page.ids, ElementsAreArray(step.ids));
    // Runs last, once the answer has come, so it sees the state the command left, and last_answer
    // still holds this step's page.
    if (step.check) step.check(server);
  }
}

// For a position that is a number but has no entry: with ten songs the valid ones are 0 to 9, so
// 10 gets this text.
constexpr const char* kOutside = "Song Position Outside of Playlist Range";
// For a command that needs a position and got none. The volume command uses kPosInvalid instead
// for a value out of range, an unknown type, or an unmute with nothing to restore.
constexpr const char* kPosMissing = "Position Parameter Missing or Invalid";
constexpr const char* kPosInvalid = "Position Parameter Is Invalid";
constexpr const char* kIdMissing = "ID Parameter Missing or Invalid";
// For a load that lacks the file name or the type. A type that is given but unknown, such as list,
// gets a text of its own.
constexpr const char* kLoadInvalid = "File Name and/or Type Parameters Missing or Invalid";
// Expected for a missing file and also for a name with a wildcard, which is not expanded to the
// songs it would match.
constexpr const char* kNoSuchFile =
    "File Name Does Not Exist or Unacceptable Permissions to Access";

// gtest builds a new fixture object for each test, so each test has its own PlayerServer and no
// playlist or queue is carried over from the test before.
class CommandsE2eTest : public ::testing::Test {
 protected:
  PlayerServer server;
};

TEST_F(CommandsE2eTest, EveryCommandsMainPathAndRefusals) {
  // Stops here if the server did not start, since every step below would then fail for that one
  // reason.
  ASSERT_TRUE(server.started);
  const std::string music = server.music;
  {
    // The inner block closes the stream, so the list is on disk before the load step near the end
    // reads it. The space in its name makes that request depend on percent-decoding.
    std::ofstream list(music + "my list.m3u");
    list << "song00.flac\nsong01.flac\nsong02.flac\n";
  }
  // One long session, so the order matters. Playing entry 2 makes it the current song, next and
  // prev go to 3 and back, and the later song pages expect 2 again. The volume parameter is a
  // percentage of the player's 0 to 250, so 100 gives 250, and the refused 101 must leave that
  // untouched. Removing position 9 leaves nine songs, so the same request again is out of range,
  // until load puts song09 back at the end.
  const std::vector<Step> steps = {
      {"play&pos=2", 200, "current", "", {"2"}, [](auto& s) { EXPECT_EQ(s.Status(), 1); }},
      {"stop", 200, "current", "", {"2"}, [](auto& s) { EXPECT_EQ(s.Status(), 0); }},
      {"next", 200, "current", "", {"3"}},
      {"prev", 200, "current", "", {"2"}},
      {"play", 200, "current", "", {"2"}, [](auto& s) { EXPECT_EQ(s.Status(), 1); }},
      {"pause", 200, "current", "", {"2"}, [](auto& s) { EXPECT_EQ(s.Status(), 3); }},
      {"pause", 200, "current", "", {"2"}, [](auto& s) { EXPECT_EQ(s.Status(), 1); }},
      {"shuffle",
       200,
       "current",
       "",
       {"2"},
       [](auto& s) {
         // The status, kind, message and ids a step compares do not show the shuffle setting, so
         // it is looked for in the raw answer.
         EXPECT_NE(s.last_answer.find("<p id=\"diag_element\">1</p>"), std::string::npos);
       }},
      {"shuffle", 200, "current", "", {"2"}},
      {"repeat", 200, "current", "", {"2"}},
      {"repeat", 200, "current", "", {"2"}},
      {"current", 200, "current", "", {"2"}},
      {"current&pos=9", 200, "indexed", "", {"9"}},
      {"current&pos=10", 200, "message", kOutside, {}},
      {"playlist", 200, "playlist", "", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"playlist&offset=8&limit=5", 200, "playlist", "", {"8", "9"}},
      {"queue&pos=10", 200, "message", kOutside, {}},
      {"queue", 200, "message", kPosMissing, {}},
      {"queue&pos=3", 200, "indexed", "", {"3"}},
      {"show_queue", 200, "special", "", {"3"}},
      {"remove_queue&id=3", 200, "message", "Song removed from Song Queue", {}},
      {"remove_queue&id=3", 200, "message", "Song ID was not in Song Queue", {}},
      {"remove_queue", 200, "message", kIdMissing, {}},
      {"block&pos=4", 200, "indexed", "", {"4"}},
      {"block&pos=4", 200, "message", "Song Already in Block List", {}},
      {"show_block", 200, "special", "", {"-1"}},
      {"remove_block&id=4", 200, "message", "Song removed from Block List", {}},
      {"remove_block&id=4", 200, "message", "Song was not in Block List", {}},
      {"remove_block&id=99", 200, "message", "Song was not in Block List", {}},
      {"remove_block", 200, "message", kIdMissing, {}},
      {"block", 200, "message", kPosMissing, {}},
      {"block&pos=10", 200, "message", kOutside, {}},
      {"volume&pos=100", 200, "current", "", {"2"}, [](auto& s) { EXPECT_EQ(s.Volume(), 250); }},
      {"volume&pos=101",
       200,
       "message",
       kPosInvalid,
       {},
       [](auto& s) { EXPECT_EQ(s.Volume(), 250); }},
      {"volume&pos=-1", 200, "message", kPosInvalid, {}},
      {"volume", 200, "message", kPosMissing, {}},
      {"volume&type=loud", 200, "message", kPosInvalid, {}},
      {"volume&type=unmute", 200, "message", kPosInvalid, {}},
      {"remove&pos=9",
       200,
       "message",
       "Song id 9 removed from playlist",
       {},
       [](auto& s) { EXPECT_EQ(s.Length(), 9); }},
      {"remove&pos=9", 200, "message", kOutside, {}},
      {"remove", 200, "message", kPosMissing, {}},
      {"load&filename=" + music + "song09.flac&type=song",
       200,
       "message",
       "Song Loaded (Assuming Correct File Name)",
       {},
       [music](auto& s) {
         // Nine songs were left after the remove step, so the loaded one makes ten and stands
         // last, at position 9.
         EXPECT_EQ(s.Length(), 10);
         EXPECT_EQ(s.Entry(9), music + "song09.flac");
       }},
      {"load&filename=" + music + "missing.flac&type=song", 200, "message", kNoSuchFile, {}},
      {"load&filename=" + music + "*.flac&type=song", 200, "message", kNoSuchFile, {}},
      {"load&filename=" + music + "song09.flac&type=list",
       200,
       "message",
       "Invalid Type Parameter",
       {},
       [](auto& s) { EXPECT_EQ(s.Length(), 10); }},
      {"load&filename=" + music + "song09.flac", 200, "message", kLoadInvalid, {}},
      {"load", 200, "message", kLoadInvalid, {}},
      {"logout", 200, "message", "User Cannot Log Out", {}},
      {"connect", 200, "message", "User Is Already Logged In or Login Is Not Required", {}},
      {"settings", 200, "settings", "", {}},
      {"nosuch", 200, "message", "Request Command Is Invalid", {}},
      {"clear_playlist",
       200,
       "message",
       "Playlist Cleared",
       {},
       [](auto& s) { EXPECT_EQ(s.Length(), 0); }},
      {"playlist", 200, "playlist", "", {}},
      {"load&filename=" + music + "my%20list.m3u&type=playlist",
       200,
       "message",
       "Playlist Loaded (Assuming Correct File Name)",
       {},
       [music](auto& s) {
         // The playlist was cleared just before, so these three are exactly the lines of the list.
         // Its lines are bare file names; the full path at position 2 shows that they were
         // resolved against the list's own folder.
         EXPECT_EQ(s.Length(), 3);
         EXPECT_EQ(s.Entry(2), music + "song02.flac");
       }},
      {"playlist", 200, "playlist", "", {"0", "1", "2"}},
  };
  RunSteps(server, steps);
}

// Mute remembers the volume it silences. Here 72 percent of 250 is 180; mute sets 0, the change to
// 20 percent sets 50 without replacing what was remembered, and unmute returns to 180 rather than
// 50. Unmute also uses up the remembered value, so a second one is refused.
TEST_F(CommandsE2eTest, MuteAndUnmuteRoundTrip) {
  RunSteps(
      server,
      {
          {"volume&pos=72", 200, "current", "", {"0"}, [](auto& s) { EXPECT_EQ(s.Volume(), 180); }},
          {"volume&type=mute",
           200,
           "current",
           "",
           {"0"},
           [](auto& s) { EXPECT_EQ(s.Volume(), 0); }},
          {"volume&pos=20", 200, "current", "", {"0"}, [](auto& s) { EXPECT_EQ(s.Volume(), 50); }},
          {"volume&type=unmute",
           200,
           "current",
           "",
           {"0"},
           [](auto& s) { EXPECT_EQ(s.Volume(), 180); }},
          {"volume&type=unmute", 200, "message", kPosInvalid, {}},
          // Muting twice remembers the silence, which unmute cannot give back.
          {"volume&type=mute", 200, "current", "", {"0"}},
          {"volume&type=mute", 200, "current", "", {"0"}},
          {"volume&type=unmute",
           200,
           "message",
           kPosInvalid,
           {},
           [](auto& s) { EXPECT_EQ(s.Volume(), 0); }},
      });
}

// The queue may hold one song several times, and a removal takes the earliest. From 3, 5, 3 it
// must leave 5, 3; removing the last would leave 3, 5. The 5 in between is what makes the two
// cases distinguishable, which two equal entries alone could not.
TEST_F(CommandsE2eTest, QueueTwiceAndRemoveTheFirstOfRepeats) {
  RunSteps(server, {
                       {"queue&pos=3", 200, "indexed", "", {"3"}},
                       {"queue&pos=3", 200, "indexed", "", {"3"}},
                       {"show_queue", 200, "special", "", {"3", "3"}},
                       {"remove_queue&id=3", 200, "message", "Song removed from Song Queue", {}},
                       {"queue&pos=5", 200, "indexed", "", {"5"}},
                       {"queue&pos=3", 200, "indexed", "", {"3"}},
                       {"show_queue", 200, "special", "", {"3", "5", "3"}},
                       {"remove_queue&id=3", 200, "message", "Song removed from Song Queue", {}},
                       {"show_queue", 200, "special", "", {"5", "3"}},
                       {"remove_queue&id=8", 200, "message", "Song ID was not in Song Queue", {}},
                   });
}

// A block belongs to the file name, not to the position it was requested by, and letter case is
// ignored.
TEST_F(CommandsE2eTest, BlockFollowsTheFileNameAcrossPositionsAndLetterCase) {
  std::string song2 = server.Entry(2);
  std::string upper = song2;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes. The whole path is changed, folder names included.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Added through the player and not by a load request, because load refuses a file that does not
  // exist, and where the file system tells case apart the capitalised path names none.
  server.player->AddPath(song2);  // position 10: the same file again
  server.player->AddPath(upper);  // position 11: the same name in capitals
  // Blocking position 2 also covers 10 and 11. Removing through 11 therefore frees 2 as well, and
  // blocking through 11 covers 2 again.
  RunSteps(server, {
                       {"block&pos=2", 200, "indexed", "", {"2"}},
                       {"block&pos=10", 200, "message", "Song Already in Block List", {}},
                       {"block&pos=11", 200, "message", "Song Already in Block List", {}},
                       {"show_block", 200, "special", "", {"-1"}},
                       {"remove_block&id=11", 200, "message", "Song removed from Block List", {}},
                       {"remove_block&id=2", 200, "message", "Song was not in Block List", {}},
                       {"block&pos=11", 200, "indexed", "", {"11"}},
                       {"block&pos=2", 200, "message", "Song Already in Block List", {}},
                   });
}

TEST_F(CommandsE2eTest, ExtendedFormatWithoutAValidTokenGivesSongsWithoutFields) {
  // The value decodes to a doubled dollar sign, song_title and one more dollar sign, which yields
  // no valid token. The edit is still reported as successful, but the format it stores is empty.
  EXPECT_EQ(server.GetPage(e2e::SettingsEdit("%24%24song_title%24")).message,
            "The Settings Have Successfully Been Changed");
  EXPECT_STREQ(server.state.response.szExtendedFormat, "");
  server.GetPage("current&info=extended");
  // The table keeps its rows, only without cells, so the page's structure does not depend on the
  // format.
  EXPECT_NE(server.last_answer.find(
                "<table id=\"song_table\">\n\t\t<tr>\n\t\t</tr>\n\t\t<tr>\n\t\t</tr>\n"),
            std::string::npos)
      << server.last_answer;
  // In XML the song likewise stays as an element with nothing in it, so a reader that counts songs
  // still finds one.
  std::string xml = server.Get("current&info=extended&output=xml");
  EXPECT_NE(xml.find("\t<songlist>\n\t\t<song>\n\t\t</song>\n\t</songlist>\n"), std::string::npos)
      << xml;
  // A format with tokens again, given form-encoded.
  server.GetPage(e2e::SettingsEdit("%24song_title%24+by+%24SONG_ARTIST%24"));
  // The plus signs decode to spaces, and the text between the tokens, " by ", is dropped. Token
  // names are stored in lower case, whatever case they were sent in.
  EXPECT_STREQ(server.state.response.szExtendedFormat, "$song_title$$song_artist$");
  server.GetPage("current&info=extended");
  // No play command has been sent, so the current song is entry 0 and its fields end in 0.
  EXPECT_NE(server.last_answer.find("<p id=\"song_title\">Title 0</p>"), std::string::npos);
  EXPECT_NE(server.last_answer.find("<p id=\"song_artist\">Artist 0</p>"), std::string::npos);
}

// Comes as an ordinary message page with status 200; only connect answers with a 401, whose page
// carries kRejected.
constexpr const char* kLoginRequired = "Log In Is Required Prior to Requests";
constexpr const char* kRejected = "Username and/or Password not accepted.";

// Walks one client through the login states. A successful connect lasts beyond its own request,
// which is why play then works without a header, and logout ends it, so the second logout is
// refused like any other command. The user name given as a parameter matches in capitals too.
TEST_F(CommandsE2eTest, BasicLoginAfterTheChallengeThenLogoutTwice) {
  server.state.access.bRequireLogin = true;
  const std::string good = BasicAuthorization("admin:SWITCHit");
  // A row type of its own, since these steps need request headers, which Step has no place for.
  // Song ids are not compared here.
  const struct {
    std::string query;
    std::string headers;
    int status;
    const char* kind;
    const char* message;
  } steps[] = {
      {"play", "", 200, "message", kLoginRequired},
      // A header sent before the challenge is not read: the challenge comes first.
      {"connect", good, 401, "auth", kRejected},
      {"connect", BasicAuthorization("admin:wrong"), 401, "auth", kRejected},
      {"connect", "", 401, "auth", kRejected},
      {"connect", good, 200, "message", "User Name and Password Accepted"},
      {"connect", good, 200, "message", "User Is Already Logged In or Login Is Not Required"},
      {"play", "", 200, "current", ""},
      {"logout", "", 200, "message", "User Has Successfully Logged Out"},
      {"logout", "", 200, "message", kLoginRequired},
      // Parameters work at once, without a challenge.
      {"connect&username=ADMIN&password=SWITCHit", "", 200, "message",
       "User Name and Password Accepted"},
      {"logout", "", 200, "message", "User Has Successfully Logged Out"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.query + " " + step.headers);
    Page page = server.GetPage(step.query, step.headers);
    EXPECT_EQ(page.status, step.status);
    EXPECT_EQ(page.kind, step.kind);
    EXPECT_EQ(page.message, step.message);
    // Each 401, the first one included, must carry the Basic challenge, because that header is
    // what makes a browser ask for a name and password.
    if (step.status == 401) {
      EXPECT_NE(server.last_answer.find("\nWWW-Authenticate: Basic realm=\"Quelvar\"\n"),
                std::string::npos);
    }
  }
}

// Basic credentials are a name and a password joined by a colon, so only the first colon separates
// them: admin:se:cr:et is the user admin with the password se:cr:et. Splitting at the last colon
// would give the name admin:se:cr instead.
TEST_F(CommandsE2eTest, BasicPasswordMayHoldColons) {
  server.state.access.bRequireLogin = true;
  server.state.access.SetPassword("se:cr:et");
  server.GetPage("connect");  // the challenge
  // The right password cut off at its last colon must be refused, which shows that the whole of it
  // is compared and not just a beginning.
  EXPECT_EQ(server.GetPage("connect", BasicAuthorization("admin:se:cr")).status, 401);
  EXPECT_EQ(server.GetPage("connect", BasicAuthorization("Admin:se:cr:et")).message,
            "User Name and Password Accepted");
}

// Lets xmllint judge a document; true when it is well-formed.
// True when xmllint accepts the answer's body; what it finds wrong fails the
// test.
bool WellFormed(const std::string& folder, const std::string& answer) {
  std::string complaints;
  const bool ok =
      testing_support::XmlWellFormed(folder, testing_support::AnswerBody(answer), &complaints);
  // A non-fatal failure, so the caller's loop goes on to the next document. The caller also
  // expects true, so a bad document is reported twice: here with xmllint's complaints and there
  // with the full answer.
  if (!ok) ADD_FAILURE() << complaints;
  return ok;
}

// Uses plain TEST because it needs a server built from its own song list, which the fixture cannot
// give it.
TEST(CommandsE2eXml, EveryAnswerIsWellFormed) {
  std::vector<e2e::Song> songs = e2e::TenSongs();
  // Song 3 carries the characters XML must escape, in its file name as well as its tags, along
  // with two-byte UTF-8 letters. When editing, mind that a hex escape swallows every hex digit
  // after it: a letter from a to f right behind \x9C would become part of the escape.
  songs[3] = {"song03 & 'co' <live>.flac", "Rock & Roll <Live>", "It's \"Caf\xC3\xA9\"",
              "\xC3\x9Cn\xC3\xAF > code", "50% & more"};
  PlayerServer server(songs);
  ASSERT_TRUE(server.started);
  // Asks for ten fields, so the extended answers put the awkward values of song 3 through as many
  // elements as possible.
  server.state.response.SetExtendedFormat(
      "$playlist_id$$song_artist$$song_title$$song_album$$song_filename$$song_length$"
      "$song_track$$song_year$$song_comments$$song_genre$");
  // The path holds an ampersand and angle brackets, so an answer that names the stylesheet is
  // well-formed only if it escapes them.
  server.state.SetStylesheet(server.folder.path() + "a&b <c>.css");
  const std::string music = server.music;
  // The order matters: queue and block come before the pages that show them, load adds the
  // eleventh song that remove&pos=10 then takes away, and clear_playlist comes last because it
  // empties what the others need. Some entries are refusals on purpose, so that error pages are
  // checked too.
  const std::vector<std::string> queries = {"play&pos=3",
                                            "stop",
                                            "next",
                                            "prev",
                                            "pause",
                                            "shuffle",
                                            "repeat",
                                            "queue&pos=3",
                                            "current",
                                            "current&pos=3",
                                            "show_queue",
                                            "playlist",
                                            "playlist&offset=8&limit=5",
                                            "block&pos=3",
                                            "show_block",
                                            "remove_queue&id=3",
                                            "remove_block&id=3",
                                            "load&filename=" + music + "song09.flac&type=song",
                                            "load&type=song",
                                            "remove&pos=10",
                                            "volume&pos=50",
                                            "volume",
                                            "logout",
                                            "connect",
                                            "settings",
                                            "nosuch",
                                            "seek&time=0.5",
                                            "seek&time=9",
                                            "status",
                                            "move&from=3&to=0",
                                            "move&from=0&to=1&list=queue",
                                            e2e::SettingsEdit("%24song_title%24%26%3C"),
                                            "clear_playlist"};
  for (const std::string& query : queries) {
    // The repeats reach further answers as well: block&pos=3 succeeds with basic and is refused as
    // already blocked in the other three.
    for (const char* info : {"basic", "extended", "filename", "id"}) {
      SCOPED_TRACE(query + " info=" + info);
      std::string answer = server.Get(query + "&output=xml&info=" + info);
      const std::string headers = testing_support::AnswerHeaders(answer);
      // The line break right after text/xml means the header must end there, with no charset
      // parameter.
      EXPECT_NE(headers.find("\nContent-Type: text/xml\n"), std::string::npos) << headers;
      // The length is counted in bytes. An accented letter of song 3 takes two, so a length
      // counted in characters would come out too small.
      EXPECT_EQ(testing_support::DeclaredLength(answer),
                static_cast<long long>(testing_support::AnswerBody(answer).size()))
          << headers;
      EXPECT_TRUE(WellFormed(server.folder.path(), answer)) << answer;
      // Only this query with extended info is sure to show the artist and title of song 3. The
      // conversion to std::string compares the text; comparing two char pointers would compare
      // addresses.
      if (query == "play&pos=3" && std::string(info) == "extended") {
        EXPECT_NE(answer.find("<song_artist>Rock &amp; Roll &lt;Live&gt;</song_artist>"),
                  std::string::npos);
        // Both kinds of quote must be escaped, while the accented letter passes through as its raw
        // UTF-8 bytes.
        EXPECT_NE(answer.find("<song_title>It&apos;s &quot;Caf\xC3\xA9&quot;</song_title>"),
                  std::string::npos);
      }
      // Only the first pass changes anything; run the rest on the same state.
      if (query == "clear_playlist" || query.rfind("load&filename", 0) == 0 ||
          query.rfind("remove&", 0) == 0 || query.rfind("settings&", 0) == 0) {
        // Leaves only the inner loop, so these commands run with basic info alone. Without it the
        // load would add four songs, and the positions later queries use would no longer fit. The
        // prefix test leaves load&type=song out, since that one is refused and changes nothing.
        break;
      }
    }
  }
  // The 401 pages too, once login is required.
  server.state.access.bRequireLogin = true;
  // No credentials are sent, so connect is refused both times: once before a challenge was given
  // and once after it. The play request gets the message that a login is required.
  for (const char* query : {"connect&output=xml", "connect&output=xml", "play&output=xml"}) {
    std::string answer = server.Get(query);
    EXPECT_TRUE(WellFormed(server.folder.path(), answer)) << answer;
  }
}

}  // namespace
