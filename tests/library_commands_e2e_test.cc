// The library commands over loopback HTTP against the real player and a real
// library scanned from the test's songs: each command's answer, adding and
// queueing by id, and the rules every command keeps (login, cross-site
// refusal, the enabled flag, the request log).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/library/library.h"
#include "testing/http_answer.h"
#include "testing/player_server.h"

namespace {

using command_test::Between;
using command_test::Page;
using e2e::PlayerServer;
using e2e::Song;

// Three of the rig's songs, tagged so that browse and search have something
// to tell apart; one with accents in its artist and title.
std::vector<Song> LibrarySongs() {
  return {{"a1.flac", "Bj\xC3\xB6rk", "J\xC3\xB3ga", "Homogenic", ""},
          {"a2.flac", "Bj\xC3\xB6rk", "Bachelorette", "Homogenic", ""},
          {"b1.flac", "Portishead", "Roads", "Dummy", ""}};
}

class LibraryCommandsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.started);
    std::string music = server.music;
    music.pop_back();  // a library folder has no trailing '/'
    library = std::make_unique<host::Library>(server.loop, server.folder.path() + "library.db",
                                              [this](const std::string& note) { notes += note; });
    library->Start({music});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(library->progress().done && library->queries() != nullptr) &&
           std::chrono::steady_clock::now() < deadline) {
      server.loop.RunOnce(5);
    }
    ASSERT_NE(library->queries(), nullptr) << notes;
    server.player->SetLibrary(library.get());
  }
  void TearDown() override {
    if (server.player) server.player->SetLibrary(nullptr);
  }

  // The library_id of every song of an answer, in order.
  static std::vector<std::string> LibraryIds(const std::string& answer) {
    std::vector<std::string> ids;
    const std::string open = "<library_id>";
    for (std::size_t at = answer.find(open); at != std::string::npos;
         at = answer.find(open, at + 1)) {
      ids.push_back(Between(answer, open, "</library_id>", at));
    }
    return ids;
  }

  // Whether xmllint takes the answer's body as a document; what it finds
  // wrong fails the test.
  bool WellFormed(const std::string& answer) {
    std::string complaints;
    const bool ok = testing_support::XmlWellFormed(
        server.folder.path(), testing_support::AnswerBody(answer), &complaints);
    if (!ok) ADD_FAILURE() << complaints;
    return ok;
  }

  PlayerServer server{LibrarySongs()};
  std::unique_ptr<host::Library> library;
  std::string notes;
};

TEST_F(LibraryCommandsE2eTest, SearchBrowseAndAddAnswerFromTheLibrary) {
  // Without its accents, in any case, and the first letters of a word.
  std::string answer = server.Get("search&q=BJORK+jo&output=xml");
  EXPECT_NE(answer.find("\t<total>1</total>\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("<song_title>J\xC3\xB3ga</song_title>"), std::string::npos) << answer;
  EXPECT_TRUE(WellFormed(answer));
  const std::vector<std::string> joga = LibraryIds(answer);
  ASSERT_EQ(joga.size(), 1u);

  answer = server.Get("browse&kind=artists&output=xml");
  EXPECT_NE(answer.find("\t<total>2</total>\n\t<artistlist>\n\t\t<artist>\n\t\t\t<name>Bj\xC3\xB6rk"
                        "</name>\n\t\t\t<tracks>2</tracks>\n\t\t</artist>\n\t\t<artist>\n"
                        "\t\t\t<name>Portishead</name>"),
            std::string::npos)
      << answer;
  EXPECT_TRUE(WellFormed(answer));
  answer = server.Get("browse&kind=albums&artist=Bj%C3%B6rk&output=xml");
  EXPECT_TRUE(WellFormed(answer));
  EXPECT_NE(answer.find("<total>1</total>"), std::string::npos) << answer;
  EXPECT_NE(answer.find("<name>Homogenic</name>"), std::string::npos) << answer;
  answer = server.Get("browse&kind=tracks&artist=Bj%C3%B6rk&album=Homogenic&limit=1&offset=1");
  EXPECT_NE(answer.find("<p id=\"total\">2</p>"), std::string::npos) << answer;
  // Untracked: by title, so the second is Joga alone.
  EXPECT_NE(answer.find("<p id=\"song_title\">J\xC3\xB3ga</p>"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("Bachelorette"), std::string::npos) << "the offset passes it";

  // The rig's playlist holds the three songs; the adds come after them.
  ASSERT_EQ(server.Length(), 3);
  Page page = server.GetPage("add&id=" + joga[0]);
  EXPECT_EQ(page.kind, "indexed");
  EXPECT_EQ(page.ids, (std::vector<std::string>{"3"}));
  EXPECT_EQ(server.Entry(3), server.music + "a1.flac");
  page = server.GetPage("add&id=" + joga[0] + "&to=queue");
  EXPECT_EQ(page.ids, (std::vector<std::string>{"4"}));
  EXPECT_EQ(server.GetPage("show_queue").ids, (std::vector<std::string>{"4"}));
  EXPECT_EQ(server.Status(), 0) << "adding plays nothing";

  const struct {
    const char* query;
    const char* message;
  } refused[] = {
      {"add&id=987654", "Song ID was not in Library"},
      {"add&id=x", "ID Parameter Missing or Invalid"},
      {"browse&kind=songs", "Kind Parameter Missing or Invalid"},
      {"search", "Query Parameter Missing or Invalid"},
  };
  for (const auto& c : refused) EXPECT_EQ(server.GetPage(c.query).message, c.message) << c.query;
  EXPECT_EQ(server.Length(), 5);

  server.player->SetLibrary(nullptr);
  EXPECT_EQ(server.GetPage("search&q=roads").message, "Music Library Not Available");
  EXPECT_EQ(server.GetPage("add&id=" + joga[0]).message, "Music Library Not Available");
}

TEST_F(LibraryCommandsE2eTest, TheyKeepTheRulesEveryCommandKeeps) {
  server.state.response.bLogEnabled = true;
  EXPECT_EQ(server.GetPage("search&q=roads", "Sec-Fetch-Site: cross-site\r\n").message,
            "Cross-Site Requests Are Refused");
  server.state.commands[server.state.commands.FindCommand("browse")].enabled = false;
  EXPECT_EQ(server.GetPage("browse&kind=artists").message, "Request Command Is Disabled");
  server.state.access.bRequireLogin = true;
  EXPECT_EQ(server.GetPage("add&id=1").message, "Log In Is Required Prior to Requests");
  EXPECT_EQ(server.Length(), 3) << "none of them ran";
  server.state.access.bRequireLogin = false;
  EXPECT_EQ(LibraryIds(server.Get("search&q=roads&output=xml")).size(), 1u);

  std::ifstream log(server.state.response.szLogFile);
  std::stringstream text;
  text << log.rdbuf();
  for (const char* logged :
       {"Request: search&q=roads\n", "Request: browse&kind=artists\n", "Request: add&id=1\n"}) {
    EXPECT_NE(text.str().find(logged), std::string::npos) << logged << " not in\n" << text.str();
  }
}

}  // namespace
