// The library's operations through the typed client, against the real player
// and a small real library made here: what each query lists, the window of
// offset and limit, adding by id, and the answers of a player without one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/player/player.h"
#include "sdk/player_client.h"
#include "testing/library_fixture.h"

namespace sdk {
namespace {

using host::testing::SongTags;

// Builds a music folder of four tagged songs and one untagged file, has a real library scan it,
// and hands that library to a real player. The tests then ask only through a PlayerClient on the
// player's main window, so each answer travels the whole way through the messages. The order in
// SetUp matters: the files exist before Start, and the scan is over before the player gets the
// library, so no test meets a half-filled index. Names reduces a page to one text a row, which
// lets a whole answer be compared with a list.
class LibraryClientTest : public host::testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Deliberately not in the order the answers come in: Post stands before Debut and Björk before
    // abba, so a query that merely kept the order of creation would fail.
    const SongTags songs[] = {
        {"Bj\xC3\xB6rk", "", "Post", "Army of Me", "", 1, 0, 1995},
        {"Bj\xC3\xB6rk", "", "Post", "Hyperballad", "", 2, 0, 1995},
        {"Bj\xC3\xB6rk", "", "Debut", "Human Behaviour", "", 1, 0, 1993},
        {"abba", "", "Arrival", "Dancing Queen", "", 1, 0, 1976},
    };
    // Counts across all the songs, not within an album: the third file is "3 Human Behaviour.flac"
    // although its track tag is 1. The browse test relies on "1 Army of Me.flac".
    int n = 0;
    for (const SongTags& tags : songs) {
      const std::string name = std::to_string(++n) + " " + tags.title + ".flac";
      ASSERT_TRUE(maker_.Make(music_ / tags.artist / tags.album / name, &tags));
    }
    // Null tags make the file that is listed under the empty artist and shows its file name,
    // "loose", as title.
    ASSERT_TRUE(maker_.Make(music_ / "loose.wav", nullptr));
    library_ = NewLibrary();
    library_->Start({music_.string()});
    ASSERT_TRUE(Scanned(*library_));
    player_ = std::make_unique<host::Player>(loop_);
    player_->SetLibrary(library_.get());
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT ended SetUp early, and then there may be no player yet.
    if (player_) player_->SetLibrary(nullptr);
  }

  // The field to read depends on the row's kind, and a folder's answer mixes kinds: its subfolders
  // give their paths, its tracks their titles.
  static std::vector<std::string> Names(const LibraryPage& page) {
    std::vector<std::string> names;
    for (const LibraryRow& row : page.rows) {
      names.push_back(row.kind == LIBRARY_ROW_TRACK    ? row.title
                      : row.kind == LIBRARY_ROW_FOLDER ? row.path
                                                       : row.name);
    }
    return names;
  }

  // Declared before player_ and so destroyed after it: the player is given only a plain pointer to
  // the library.
  std::unique_ptr<host::Library> library_;
  std::unique_ptr<host::Player> player_;
};

TEST_F(LibraryClientTest, BrowseListsArtistsAlbumsTracksAndFoldersInOrder) {
  const PlayerClient client(player_->main_window());
  const std::optional<LibraryPage> artists = client.LibraryArtists(0, 0);
  ASSERT_TRUE(artists);
  EXPECT_EQ(Names(*artists), (std::vector<std::string>{"", "abba", "Bj\xC3\xB6rk"}))
      << "the untagged file under the empty name, first; case ignored";
  EXPECT_EQ(artists->total, 3);
  EXPECT_EQ(artists->rows[2].kind, LIBRARY_ROW_ARTIST);
  // Counted over all the artist's albums: two songs on Post and one on Debut.
  EXPECT_EQ(artists->rows[2].tracks, 3);

  const std::optional<LibraryPage> albums = client.LibraryAlbums("Bj\xC3\xB6rk", 0, 0);
  ASSERT_TRUE(albums);
  EXPECT_EQ(Names(*albums), (std::vector<std::string>{"Debut", "Post"}));
  EXPECT_EQ(albums->rows[1].year, 1995);
  EXPECT_EQ(albums->rows[1].tracks, 2);

  const std::optional<LibraryPage> tracks = client.LibraryTracks("Bj\xC3\xB6rk", "Post", 0, 0);
  ASSERT_TRUE(tracks);
  EXPECT_EQ(Names(*tracks), (std::vector<std::string>{"Army of Me", "Hyperballad"}));
  const LibraryRow& first = tracks->rows[0];
  EXPECT_GT(first.library_id, 0);
  EXPECT_EQ(first.artist, "Bj\xC3\xB6rk");
  EXPECT_EQ(first.album, "Post");
  EXPECT_EQ(first.track, 1);
  EXPECT_EQ(first.year, 1995);
  EXPECT_EQ(first.path, (music_ / "Bj\xC3\xB6rk" / "Post" / "1 Army of Me.flac").string());

  const std::optional<LibraryPage> roots = client.LibraryFolder("", 0, 0);
  ASSERT_TRUE(roots);
  EXPECT_EQ(Names(*roots), (std::vector<std::string>{music_.string()}));
  const std::optional<LibraryPage> top = client.LibraryFolder(music_.string(), 0, 0);
  ASSERT_TRUE(top);
  // The reverse of the artists' order above: here the bytes count, and 'B' (0x42) comes before 'a'
  // (0x61).
  EXPECT_EQ(Names(*top), (std::vector<std::string>{(music_ / "Bj\xC3\xB6rk").string(),
                                                   (music_ / "abba").string(), "loose"}))
      << "subfolders in byte order, then the folder's own tracks";
  EXPECT_EQ(top->rows[2].kind, LIBRARY_ROW_TRACK);
}

TEST_F(LibraryClientTest, OffsetAndLimitCutTheAnswerAndTotalCountsItAll) {
  const PlayerClient client(player_->main_window());
  // Against the three artists: a limit of 0 cuts nothing, a negative offset counts as 0, and
  // offset 3, just past the last row, gives an empty page. That page is still an answer, unlike
  // the missing one of a player without a library.
  struct Case {
    std::int64_t offset, limit;
    std::vector<std::string> names;
  } cases[] = {
      {0, 2, {"", "abba"}},
      {1, 0, {"abba", "Bj\xC3\xB6rk"}},
      {-5, 1, {""}},
      {3, 10, {}},
  };
  for (const Case& c : cases) {
    const std::optional<LibraryPage> page = client.LibraryArtists(c.offset, c.limit);
    ASSERT_TRUE(page);
    EXPECT_EQ(Names(*page), c.names) << c.offset << ", " << c.limit;
    EXPECT_EQ(page->total, 3);
  }
  // Offset 1 and limit 1 leave only the second of three hits, while total still counts all three.
  const std::optional<LibraryPage> found = client.LibrarySearch("bjork", 1, 1);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->total, 3) << "without the accent, all three of her songs";
  EXPECT_EQ(found->rows.size(), 1u);
  const std::optional<LibraryPage> prefix = client.LibrarySearch("hyperb", 0, 0);
  ASSERT_TRUE(prefix);
  EXPECT_EQ(Names(*prefix), (std::vector<std::string>{"Hyperballad"}));
}

TEST_F(LibraryClientTest, AddByIdAppendsAndAnswersThePosition) {
  const PlayerClient client(player_->main_window());
  // Takes entry 0, so the track added by id below must land at 1 and the current entry has
  // something to stay on.
  client.Add((music_ / "loose.wav").string());
  const std::optional<LibraryPage> found = client.LibrarySearch("dancing queen", 0, 0);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->rows.size(), 1u);
  const LibraryAdd added = client.AddFromLibrary(found->rows[0].library_id);
  EXPECT_EQ(added.result, IPC_LIBRARY_ANSWERED);
  EXPECT_EQ(added.position, 1);
  EXPECT_EQ(client.ListLength(), 2);
  EXPECT_EQ(std::string(client.FileName(1)), found->rows[0].path);
  EXPECT_EQ(client.ListPosition(), 0) << "the current entry stays";
  EXPECT_EQ(client.PlayStatus(), kStatusStopped);

  // An id the library does not hold: the playlist keeps its two entries, and the position stays
  // -1.
  const LibraryAdd unknown = client.AddFromLibrary(987654);
  EXPECT_EQ(unknown.result, IPC_LIBRARY_UNKNOWN_ID);
  EXPECT_EQ(unknown.position, -1);
  EXPECT_EQ(client.ListLength(), 2);
}

TEST_F(LibraryClientTest, WithoutALibraryEveryOperationAnswersNone) {
  // A player never given one, and one whose library has stopped.
  host::Player bare(loop_);
  // Taken from player_ before it stops, then given to another player: that one has a library set,
  // yet must answer just like the player that has none.
  player_->SetLibrary(nullptr);
  library_->Stop();
  host::Player stopped(loop_);
  stopped.SetLibrary(library_.get());
  for (HWND window : {bare.main_window(), stopped.main_window()}) {
    const PlayerClient client(window);
    EXPECT_FALSE(client.LibraryArtists(0, 0));
    EXPECT_FALSE(client.LibraryAlbums("abba", 0, 0));
    EXPECT_FALSE(client.LibraryTracks("abba", "Arrival", 0, 0));
    EXPECT_FALSE(client.LibraryFolder("", 0, 0));
    EXPECT_FALSE(client.LibrarySearch("queen", 0, 0));
    EXPECT_EQ(client.AddFromLibrary(1).result, IPC_LIBRARY_NONE);
    EXPECT_EQ(client.ListLength(), 0);
  }
  // TearDown detaches only player_, so this local player is detached here.
  stopped.SetLibrary(nullptr);
}

}  // namespace
}  // namespace sdk
