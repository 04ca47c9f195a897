// The tag cache: on its own, with a reader that counts its reads and tells
// each read apart, so an answer from a forgotten record shows; and behind
// the player's answers to a page's questions.
#include "host/library/tag_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/player/player.h"
#include "platform/message_loop.h"
#include "testing/player_messages.h"

namespace host {
namespace {

class TagCacheTest : public ::testing::Test {
 protected:
  // The artist is the name and the read's number: "name #n".
  TagCache cache_{[this](const std::string& path) {
    TrackInfo info;
    info.artist = path + " #" + std::to_string(++reads_);
    return info;
  }};
  int reads_ = 0;
};

TEST_F(TagCacheTest, NamesAreComparedByteForByteInAnyOrder) {
  // Questions come in runs about one name and jump between names; a name
  // that is another's prefix, or differs only in case, is another file.
  const std::vector<std::string> names = {"/m/a.mp3",  "/m/a.mp3", "/m/a.mp",
                                          "/m/a.mp3x", "/m/A.mp3", "/m/a.mp3",
                                          "/m/a.mp",   "/m/A.mp3", "/m/A.mp3"};
  const std::vector<std::string> expected = {"/m/a.mp3 #1",  "/m/a.mp3 #1", "/m/a.mp #2",
                                             "/m/a.mp3x #3", "/m/A.mp3 #4", "/m/a.mp3 #1",
                                             "/m/a.mp #2",   "/m/A.mp3 #4", "/m/A.mp3 #4"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string copy = names[i];  // never the text the cache keeps
    EXPECT_EQ(cache_.Lookup(copy).artist, expected[i]) << i;
  }
  EXPECT_EQ(reads_, 4);
  EXPECT_EQ(cache_.size(), 4u);
}

TEST_F(TagCacheTest, ClearForgetsTheLastAnswerToo) {
  EXPECT_EQ(cache_.Lookup("/m/a.mp3").artist, "/m/a.mp3 #1");
  cache_.Clear();
  EXPECT_FALSE(cache_.Contains("/m/a.mp3"));
  EXPECT_EQ(cache_.Lookup("/m/a.mp3").artist, "/m/a.mp3 #2");
  EXPECT_EQ(cache_.Lookup("/m/a.mp3").artist, "/m/a.mp3 #2");
}

// A playlist entry keeps its slot for as long as it lives; whenever the
// cache forgets, by Clear or by starting over when full, the slot must not
// answer from the forgotten record.
TEST_F(TagCacheTest, ASlotHoldsUntilTheCacheForgets) {
  TagCache::Slot slot;
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #1");
  EXPECT_EQ(cache_.Lookup("/m/b.mp3").artist, "/m/b.mp3 #2");
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #1");
  EXPECT_EQ(reads_, 2);

  cache_.Clear();
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #3");
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #3");

  // Full: the name after the last one that fits starts the cache over.
  for (std::size_t i = cache_.size(); i < TagCache::kMaxFiles; ++i)
    cache_.Lookup(std::to_string(i));
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist, "/m/a.mp3 #3");
  const int reads_when_full = reads_;
  cache_.Lookup("one more");
  EXPECT_EQ(cache_.size(), 1u);
  EXPECT_EQ(cache_.Lookup("/m/a.mp3", slot).artist,
            "/m/a.mp3 #" + std::to_string(reads_when_full + 2));

  // A slot never used reads too.
  TagCache::Slot fresh;
  EXPECT_EQ(cache_.Lookup("/m/c.mp3", fresh).artist,
            "/m/c.mp3 #" + std::to_string(reads_when_full + 3));
}

// Through the player, as a page asks: the cache behind its answers.

using namespace host::testing;

// A playlist page of 10,000 entries, each asked for every field and its
// length, twice: every file is read once.
TEST_F(TagCacheTest, APageReadsEachFileOnce) {
  platform::MessageLoop loop;
  int reads = 0;
  PlayerOptions options;
  options.tag_reader = [&reads](const std::string& path) {
    ++reads;
    TrackInfo info;
    info.artist = "artist of " + path;
    info.length_ms = 61000;
    return info;
  };
  Player player(loop, std::move(options));
  constexpr int kEntries = 10000;
  for (int i = 0; i < kEntries; ++i)
    AddFile(player.main_window(), "/music/" + std::to_string(i) + ".mp3");
  EXPECT_EQ(reads, 0) << "adding reads nothing";
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = FileAt(player.main_window(), i);
      for (const char* field : {"artist", "title", "album", "track", "year", "comment", "genre"}) {
        FieldOf(player.main_window(), name, field);
      }
      ASSERT_EQ(LengthOf(player.main_window(), name), 61);
    }
  }
  EXPECT_EQ(reads, kEntries);
  // Asked as the plug-in asks, by the player's own text, the same records
  // answer.
  for (int i = 0; i < kEntries; ++i) {
    const auto* text =
        reinterpret_cast<const char*>(Op(player.main_window(), IPC_GETPLAYLISTFILE, i));
    char artist[64] = "";
    for (const char* field : {"title", "album", "artist"}) {
      extendedFileInfoStruct info{text, field, artist, sizeof artist};
      Op(player.main_window(), IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
    }
    ASSERT_EQ(artist, "artist of /music/" + std::to_string(i) + ".mp3");
  }
  EXPECT_EQ(reads, kEntries);
  EXPECT_EQ(FieldOf(player.main_window(), "/music/42.mp3", "artist"), "artist of /music/42.mp3");
}

// The plug-in asks by the very text IPC_GETPLAYLISTFILE gave. After the
// playlist changes, another entry's name can sit at that same address; the
// answer must be for the name there now, not for the one there before.
TEST_F(TagCacheTest, QuestionsByThePlayersOwnTextFollowPlaylistChanges) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // short, so each is kept inside its entry
    long index;
    std::function<void(Player&)> change;
    const char* name_after;  // at the address entry index had
  };
  const Case cases[] = {
      {"the entry deleted",
       {"/a", "/b", "/c"},
       1,
       [](Player& p) { platform::SendMessage(p.editor_window(), WM_USER, IPC_PE_DELETEINDEX, 1); },
       "/c"},
      {"cleared and refilled",
       {"/a"},
       0,
       [](Player& p) {
         Op(p.main_window(), IPC_DELETE);
         AddFile(p.main_window(), "/z");
       },
       "/z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MessageLoop loop;
    PlayerOptions options;
    options.tag_reader = [](const std::string& path) {
      TrackInfo info;
      info.artist = "artist of " + path;
      info.length_ms = 1000 * static_cast<int>(path.size() + path.back());
      return info;
    };
    Player player(loop, std::move(options));
    const HWND hwnd = player.main_window();
    for (const std::string& name : c.names) AddFile(hwnd, name);
    const auto text_at = [hwnd](long index) {
      return reinterpret_cast<const char*>(
          Op(hwnd, IPC_GETPLAYLISTFILE, static_cast<WPARAM>(index)));
    };
    const auto ask = [hwnd](const char* text) {
      char artist[64] = "untouched";
      extendedFileInfoStruct info{text, "artist", artist, sizeof artist};
      Op(hwnd, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
      basicFileInfoStruct basic{text, 0, 0, nullptr, 0};
      Op(hwnd, IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&basic));
      return std::string(artist) + " " + std::to_string(basic.length);
    };
    const auto expected = [](const std::string& name) {
      return "artist of " + name + " " + std::to_string(name.size() + name.back());
    };

    const char* before = text_at(c.index);
    ASSERT_NE(before, nullptr);
    const std::string name_before = before;
    EXPECT_EQ(ask(before), expected(name_before));
    c.change(player);
    // Asked again by the text from before the change, then by the text the
    // player gives now: the same address, where the new name now is.
    const std::string first_answer = ask(before);
    const char* now = text_at(c.index);
    ASSERT_EQ(now, before) << "the case needs the new name at the old address";
    ASSERT_STREQ(now, c.name_after);
    EXPECT_EQ(first_answer, expected(c.name_after));
    EXPECT_EQ(ask(now), expected(c.name_after));
    EXPECT_EQ(ask(text_at(c.index)), expected(c.name_after));
  }
}

// A deleted entry's name frees its memory, and the plug-in's own next text
// of that size usually gets the same address: a question by that text is
// about the plug-in's name, although the player handed out that address last.
TEST_F(TagCacheTest, ATextOfThePlugInAtAFreedNamesAddressIsItsOwn) {
  platform::MessageLoop loop;
  PlayerOptions options;
  options.tag_reader = [](const std::string& path) {
    TrackInfo info;
    info.artist = "artist of " + path.substr(path.size() - 5);
    return info;
  };
  Player player(loop, std::move(options));
  const HWND hwnd = player.main_window();
  // Names of a size nothing else here allocates, all made up front, so the
  // allocator is likely to hand the freed name's memory to the next text
  // of that size.
  const std::string folder = "/music/" + std::string(280, 'f') + "/";
  const std::vector<std::string> names = {folder + "a.mp3", folder + "b.mp3", folder + "c.mp3"};
  const std::string text = folder + "x.mp3";
  for (const std::string& name : names) AddFile(hwnd, name);
  const auto* before = reinterpret_cast<const char*>(Op(hwnd, IPC_GETPLAYLISTFILE, 1));
  ASSERT_NE(before, nullptr);
  char artist[64];
  extendedFileInfoStruct info{before, "artist", artist, sizeof artist};
  Op(hwnd, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  EXPECT_STREQ(artist, "artist of b.mp3");

  platform::SendMessage(player.editor_window(), WM_USER, IPC_PE_DELETEINDEX, 1);
  const std::string own(text.data(), text.size());
  if (own.c_str() != before) GTEST_SKIP() << "the allocator gave the text another address";
  info.filename = own.c_str();
  Op(hwnd, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  EXPECT_STREQ(artist, "artist of x.mp3");
}

}  // namespace
}  // namespace host
