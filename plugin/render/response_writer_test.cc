#include "plugin/render/response_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/message_loop.h"
#include "testing/file_contents.h"
#include "testing/page_fixture.h"
#include "testing/temp_folder.h"

namespace {

// The whole text has to match, whatever its case: a leading blank, a missing letter or an extra
// one gives nullopt.
TEST(ParseOutputFormatTest, NamesHtmlAndXmlInAnyCase) {
  EXPECT_EQ(ParseOutputFormat("XML"), FORMAT_XML);
  EXPECT_EQ(ParseOutputFormat("xml"), FORMAT_XML);
  EXPECT_EQ(ParseOutputFormat("Html"), FORMAT_HTML);
  EXPECT_EQ(ParseOutputFormat("html"), FORMAT_HTML);
  for (const char* other : {"json", "", "xmlx", " xml", "htm"}) {
    EXPECT_EQ(ParseOutputFormat(other), std::nullopt) << other;
  }
}

using ResponseWriterTest = PageTest;

TEST_F(ResponseWriterTest, RequestChoosesTheFormatElseTheSettingDoes) {
  struct Case {
    const char* output;
    int setting;
    const char* content_type;  // null: nothing is sent
  };
  const char* const kHtml = "text/html; charset=utf-8";
  const Case cases[] = {
      {"XML", 0, "text/xml"}, {"Html", 1, kHtml},  {"json", 1, "text/xml"},
      {"", 0, kHtml},         {"", 1, "text/xml"}, {"xml", 2, "text/xml"},
      {"html", -1, kHtml},    {"", 2, nullptr},    {"json", -1, nullptr},
  };
  for (const Case& c : cases) {
    state().response.nResponseFormat = c.setting;
    bool answered = false;
    std::string bytes = Answer(c.output, "", [&](ResponseWriter& writer) {
      writer.SendMessagePage("Playlist Cleared");
      answered = writer.answered();
    });
    SCOPED_TRACE(std::string(c.output) + " / " + std::to_string(c.setting));
    if (c.content_type == nullptr) {
      EXPECT_EQ(bytes, "");
      EXPECT_FALSE(answered);
    } else {
      EXPECT_NE(bytes.find(std::string("\nContent-Type: ") + c.content_type + "\n"),
                std::string::npos);
      EXPECT_TRUE(answered);
    }
  }
}

TEST_F(ResponseWriterTest, ResponseFileHoldsExactlyTheBytesSentAndIsReplaced) {
  state().response.nResponseFormat = FORMAT_HTML;
  player().playlist = {{"/music/a.mp3", {{"artist", "A"}}, true, 61}};
  Answer("", "basic", [](ResponseWriter& w) { w.SendCurrentSongPage(); });
  // Copied, because the next Answer leaves only its own bytes in the sink.
  const std::string first = sink().bytes;
  EXPECT_EQ(testing_support::ReadFile(ResponseFile()), first);

  Answer("xml", "", [](ResponseWriter& w) { w.SendMessagePage("Playlist Cleared"); });
  const std::string second = sink().bytes;
  EXPECT_LT(second.size(), first.size());  // a shorter answer leaves no tail of the first
  EXPECT_EQ(testing_support::ReadFile(ResponseFile()), second);

  // A page that sends nothing leaves the last answer's record alone.
  state().response.nResponseFormat = 2;
  EXPECT_EQ(Answer("", "", [](ResponseWriter& w) { w.SendAuthFailurePage(); }), "");
  EXPECT_EQ(testing_support::ReadFile(ResponseFile()), second);
}

// Within a round of the loop only the round's last answer is written, once
// the round's dispatch is over: a reader in the middle of the round still
// finds the last round's answer whole, and after the burst finds the last.
TEST_F(ResponseWriterTest, ResponseFileTakesTheLastAnswerOfEachRoundWhole) {
  platform::MessageLoop loop;
  ASSERT_EQ(platform::MessageLoop::Current(), &loop);
  state().response.nResponseFormat = FORMAT_XML;
  player().playlist = {{"/music/a.mp3", {{"artist", "A"}}, true, 61}};
  // Outside a round, at once.
  Answer("", "", [](ResponseWriter& w) { w.SendMessagePage("Playlist Cleared"); });
  std::string last_round = sink().bytes;
  EXPECT_EQ(testing_support::ReadFile(ResponseFile()), last_round);

  // Bursts of answers of other lengths, longer and shorter than the one
  // before, each burst in one round.
  const std::vector<std::vector<std::string>> bursts = {
      {"Song Queued", "Playlist Cleared, and a longer text", "x"},
      {"A far longer text than any answer of the burst before it, to be sure"},
      {"Shorter", "y"},
  };
  for (const std::vector<std::string>& burst : bursts) {
    std::vector<std::string> sent;
    std::vector<std::string> read_meanwhile;
    for (const std::string& text : burst) {
      loop.PostTask([&, text] {
        Answer("", "", [&](ResponseWriter& w) { w.SendMessagePage(text); });
        sent.push_back(sink().bytes);
        read_meanwhile.push_back(testing_support::ReadFile(ResponseFile()));
      });
    }
    // A playlist page among them, the largest kind of answer.
    loop.PostTask([&] {
      Answer("html", "basic", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); });
      sent.push_back(sink().bytes);
      read_meanwhile.push_back(testing_support::ReadFile(ResponseFile()));
    });
    loop.PostTask([&] {
      Answer("", "", [&](ResponseWriter& w) { w.SendMessagePage(burst.back()); });
      sent.push_back(sink().bytes);
      read_meanwhile.push_back(testing_support::ReadFile(ResponseFile()));
    });
    loop.RunOnce(0);
    ASSERT_EQ(sent.size(), burst.size() + 2);
    for (const std::string& read : read_meanwhile) EXPECT_EQ(read, last_round);
    EXPECT_EQ(testing_support::ReadFile(ResponseFile()), sent.back());
    EXPECT_FALSE(cache().responseCopy.pending());
    last_round = sent.back();
  }
}

// What someone may put in the response file's place, in the plug-in's
// folder, to have the answers written somewhere else.
struct PutInPlace {
  const char* name;
  // Puts it at place; outside is a file elsewhere that must stay as it is.
  std::function<bool(const std::string& place, const std::string& outside)> put;
  bool replaceable;  // false: stays, and the answer's copy is skipped
};

const PutInPlace kPutInPlace[] = {
    {"symbolic link",
     [](const std::string& place, const std::string& outside) {
       return symlink(outside.c_str(), place.c_str()) == 0;
     },
     true},
    {"dangling symbolic link",
     [](const std::string& place, const std::string& outside) {
       return symlink((outside + ".new").c_str(), place.c_str()) == 0;
     },
     true},
    {"hard link",
     [](const std::string& place, const std::string& outside) {
       return link(outside.c_str(), place.c_str()) == 0;
     },
     true},
    {"FIFO",
     [](const std::string& place, const std::string&) { return mkfifo(place.c_str(), 0644) == 0; },
     true},
    {"folder",
     [](const std::string& place, const std::string&) {
       return mkdir(place.c_str(), 0755) == 0 &&
              testing_support::WriteFile(place + "/inside", "kept");
     },
     false},
};

// Whether path names (without following a link) a regular file of one link.
bool IsLoneRegularFile(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

TEST_F(ResponseWriterTest, NothingPutInTheResponseFilesPlaceIsWrittenThrough) {
  testing_support::TempFolder outside_folder{"quelvar-outside"};
  ASSERT_TRUE(outside_folder.ok());
  const std::string outside = outside_folder / "outside.txt";
  const std::string place = ResponseFile();
  // Both while the file is kept open from an earlier answer (the watch sees
  // the change) and for a writer that has never opened it.
  for (const bool kept : {true, false}) {
    for (const PutInPlace& thing : kPutInPlace) {
      SCOPED_TRACE(std::string(thing.name) + (kept ? ", file kept open" : ", fresh writer"));
      ASSERT_TRUE(testing_support::WriteFile(outside, "not yours"));
      std::filesystem::remove(outside + ".new");
      Answer("xml", "", [](ResponseWriter& w) { w.SendMessagePage("Before"); });
      std::filesystem::remove_all(place);
      ASSERT_TRUE(thing.put(place, outside));

      RenderCache fresh;
      RenderCache& cache = kept ? this->cache() : fresh;
      sink() = CapturingSink();
      ResponseWriter writer(state(), cache, request());
      writer.SendMessagePage("Playlist Cleared");

      EXPECT_NE(sink().bytes.find("Playlist Cleared"), std::string::npos) << "the answer is sent";
      EXPECT_EQ(testing_support::ReadFile(outside), "not yours");
      EXPECT_FALSE(std::filesystem::exists(outside + ".new"));
      if (thing.replaceable) {
        EXPECT_TRUE(IsLoneRegularFile(place));
        EXPECT_EQ(testing_support::ReadFile(place), sink().bytes);
      } else {
        EXPECT_EQ(testing_support::ReadFile(place + "/inside"), "kept");
      }
      // Nothing is left beside it.
      for (const auto& entry : std::filesystem::directory_iterator(dir())) {
        EXPECT_EQ(entry.path().filename().string().find(".fresh-"), std::string::npos)
            << entry.path();
      }
      std::filesystem::remove_all(place);
    }
  }
}

TEST_F(ResponseWriterTest, AnswerOfMegabytesCarriesItsLengthAndTheFileHoldsItWhole) {
  for (int i = 0; i < 10000; ++i) {
    player().playlist.push_back({"/music/" + std::to_string(i) + ".mp3",
                                 {{"artist", "Artist " + std::to_string(i)}, {"title", "T"}},
                                 true,
                                 100});
  }
  const std::string page =
      Answer("html", "basic", [](ResponseWriter& w) { w.SendPlaylistPage(0, 0); });
  const std::string body = testing_support::AnswerBody(page);
  ASSERT_GT(body.size(), 1024u * 1024u);
  EXPECT_NE(
      page.find("\nContent-Length: " + std::to_string(body.size()) + "\nConnection: close\n\n"),
      std::string::npos);
  EXPECT_TRUE(body.ends_with("</html>\n\n"));
  EXPECT_EQ(testing_support::ReadFile(ResponseFile()), sink().bytes);
}

TEST_F(ResponseWriterTest, NullSinkDropsTheAnswerButWritesTheFile) {
  request().sink = nullptr;
  RenderCache cache;
  ResponseWriter writer(state(), cache, request());
  writer.SendMessagePage("Playlist Cleared");
  EXPECT_TRUE(writer.answered());
  EXPECT_NE(testing_support::ReadFile(ResponseFile()).find("Playlist Cleared"), std::string::npos);
}

// The style element's contents of an HTML answer.
std::string StyleOf(const std::string& page) {
  const std::string open = "\t<style type=\"text/css\">\n";
  std::size_t begin = page.find(open);
  std::size_t end = page.find("\t</style>\n</head>\n");
  // The marker equals none of the expected stylesheets, so a page without the element fails the
  // comparison instead of passing as an empty style.
  if (begin == std::string::npos || end == std::string::npos) return "<no style element>";
  begin += open.size();
  return page.substr(begin, end - begin);
}

TEST_F(ResponseWriterTest, StylesheetIsCopiedInChunksEachCutAtItsFirstNul) {
  // 1,500 bytes read as 511, 511 and 478. Chunk 1 holds a NUL at 100 and
  // chunk 3 one at 1,400: each loses the rest of its own chunk only.
  std::string css;
  // The letters repeat every 26 bytes and 511 is no multiple of 26, so the chunks start on
  // different letters ('a', 'r' and 'i'). A chunk repeated or out of place therefore shows.
  for (int i = 0; i < 1500; ++i) css.push_back(static_cast<char>('a' + i % 26));
  css[100] = '\0';
  css[1400] = '\0';
  ASSERT_TRUE(testing_support::WriteFile(dir() + "nul.css", css));
  state().SetStylesheet(dir() + "nul.css");
  std::string page = Answer("html", "", [](ResponseWriter& w) { w.SendMessagePage("x"); });
  // 100 + 511 + 378 bytes: 989 of the 1,500 remain.
  std::string expected = css.substr(0, 100) + css.substr(511, 511) + css.substr(1022, 1400 - 1022);
  EXPECT_EQ(StyleOf(page), expected);

  // Without a NUL the 1,500 bytes are copied whole and in order.
  css[100] = 'X';
  css[1400] = 'Y';
  // The new file is as long as the old one, so a change of size alone cannot reveal the edit.
  ASSERT_TRUE(testing_support::WriteFile(dir() + "nul.css", css));
  page = Answer("html", "", [](ResponseWriter& w) { w.SendMessagePage("x"); });
  EXPECT_EQ(StyleOf(page), css);
}

TEST_F(ResponseWriterTest, MissingStylesheetGivesAnEmptyStyleElementAndEditsShowAtOnce) {
  state().SetStylesheet(dir() + "missing.css");
  std::string page = Answer("html", "", [](ResponseWriter& w) { w.SendMessagePage("x"); });
  EXPECT_NE(page.find("\t<style type=\"text/css\">\n\t</style>\n</head>\n"), std::string::npos);

  // A stylesheet created or edited while the player runs shows on the next
  // page: the kept copy goes as soon as the file's stamp changes.
  ASSERT_TRUE(testing_support::WriteFile(dir() + "missing.css", "p { margin: 0; }\n"));
  page = Answer("html", "", [](ResponseWriter& w) { w.SendMessagePage("x"); });
  EXPECT_EQ(StyleOf(page), "p { margin: 0; }\n");
  ASSERT_TRUE(testing_support::WriteFile(dir() + "missing.css", "p { margin: 1em; }\n"));
  page = Answer("html", "", [](ResponseWriter& w) { w.SendMessagePage("x"); });
  EXPECT_EQ(StyleOf(page), "p { margin: 1em; }\n");
}

TEST_F(ResponseWriterTest, XmlPagesCarryNoStylesheet) {
  std::string page = Answer("xml", "", [](ResponseWriter& w) { w.SendMessagePage("x"); });
  EXPECT_EQ(page.find(kTestCss), std::string::npos);
}

}  // namespace
