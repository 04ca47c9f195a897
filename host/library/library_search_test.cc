// Searching and browsing the library made in the test.
#include "testing/library_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace host::testing {
namespace {

TEST_F(LibraryTest, ASearchWithOrWithoutAccentsOrCapitalsFindsTheSameSongs) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries& q = *library->queries();
  struct Case {
    const char* accented;
    const char* plain;
    // Applies to both spellings, except that 0 means only the plain one finds nothing.
    std::int64_t total;
  };
  // The letters are spelled as UTF-8 bytes. A hex escape takes in every hex digit after it, so a
  // new case whose next letter is a digit or a to f needs its literal split at that point.
  const Case cases[] = {
      {"Bj\xC3\xB6rk", "bjork", 3 * kTracksPerAlbum},
      {"Sigur R\xC3\xB3s", "SIGUR ROS", 3 * kTracksPerAlbum},
      {"\xC3\x93lafur", "olafur", 3 * kTracksPerAlbum},
      {"J\xC3\xB3ga", "joga", 1},
      {"Homog\xC3\xA9nic", "homogenic", kTracksPerAlbum},
      {"\xC3\x81g\xC3\xA6tis", "agaetis", 0},  // æ is a letter of its own, not a+e
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const LibrarySearchPage accented = q.Search(c.accented, 0, 1000);
    const LibrarySearchPage plain = q.Search(c.plain, 0, 1000);
    // Removing diacritics turns the first letter into a plain a but leaves æ whole, so the
    // accented spelling must match while "agaetis" must not.
    if (c.total == 0) {
      EXPECT_GT(accented.total, 0);
      EXPECT_EQ(plain.total, 0);
      continue;
    }
    EXPECT_EQ(accented.total, c.total);
    EXPECT_EQ(plain.total, c.total);
    // Equal totals could still hide different songs, so the ids are compared as well.
    EXPECT_EQ(Ids(accented), Ids(plain));
  }
}

TEST_F(LibraryTest, ASearchMatchesTheLastWordByItsFirstLettersAndPagesWithATotal) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries& q = *library->queries();
  const std::string joga = "J\xC3\xB3ga";
  struct Case {
    const char* typed;
    bool finds_joga;
    std::int64_t total;  // -1: not checked
  };
  // Every word has to match, though not in the same field: "bjork jo" takes one from the artist
  // and one from the title. "AC/DC" is split at the slash into two words, and a lone quote leaves
  // no word to search for.
  const Case cases[] = {
      {"j", true, -1},
      {"jo", true, 1},
      {"J\xC3\xB3", true, 1},
      {"bjork jo", true, 1},
      {"bjo jog", false, 0},  // only the last word is a prefix
      {"jo ", false, 0},      // a space after it: the word is done
      {"debut 01", true, 1},  // the file name counts
      {"AC/DC", false, 3 * kTracksPerAlbum},
      {"", false, 0},
      {"\"", false, 0},
      {"title:joga", false, 0},  // no query syntax
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const LibrarySearchPage page = q.Search(c.typed, 0, 1000);
    const std::vector<std::string> titles = Titles(page.tracks);
    EXPECT_EQ(std::find(titles.begin(), titles.end(), joga) != titles.end(), c.finds_joga);
    if (c.total >= 0) {
      EXPECT_EQ(page.total, c.total);
    }
    // Holds because the limit of 1000 is above the number of matches of these cases; a larger
    // fixture would need a larger limit.
    EXPECT_EQ(page.total, static_cast<std::int64_t>(page.tracks.size()));
  }

  // Pages of 10 cover every match once; past the end is empty.
  std::set<std::int64_t> seen;
  std::int64_t total = -1;
  // Runs 10 past the last match so that one page starts at or after the end. Were there 30
  // matches, the offsets would be 0, 10, 20 and 30, the last page being empty.
  for (std::int64_t offset = 0; offset < 3 * kTracksPerAlbum + 10; offset += 10) {
    const LibrarySearchPage page = q.Search("bjork", offset, 10);
    // Keeps the value of the last page, so the check after the loop also shows that a page past
    // the end still reports the full total.
    total = page.total;
    EXPECT_LE(page.tracks.size(), 10u);
    // A failed insert means two pages overlap. With no repeats, a set as large as the total means
    // no match was skipped either.
    for (std::int64_t id : Ids(page)) EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_EQ(total, 3 * kTracksPerAlbum);
  EXPECT_EQ(static_cast<std::int64_t>(seen.size()), total);
  // A limit of 0 still counts; a negative offset is the start.
  const LibrarySearchPage counted = q.Search("bjork", 0, 0);
  EXPECT_EQ(counted.total, 3 * kTracksPerAlbum);
  EXPECT_TRUE(counted.tracks.empty());
  EXPECT_EQ(Ids(q.Search("bjork", -5, 3)), Ids(q.Search("bjork", 0, 3)));
}

TEST_F(LibraryTest, BrowseListsArtistsAlbumsTracksAndFoldersInOrder) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries& q = *library->queries();

  std::vector<std::string> artists;
  for (const LibraryArtist& a : q.Artists()) artists.push_back(a.name);
  // ASCII letters without regard to case; other letters by their bytes.
  const std::vector<std::string> expected_artists = {"",
                                                     "AC/DC",
                                                     "Bj\xC3\xB6rk",
                                                     "Miles Davis",
                                                     "Sigur R\xC3\xB3s",
                                                     "The Beatles",
                                                     "Various Artists",
                                                     "\xC3\x93lafur Arnalds",
                                                     "\xC3\x9Cn\xC3\xAF Artist"};
  // The empty name sorts first. The last two start with byte C3, above every ASCII letter, and are
  // ordered by their second byte, 93 before 9C.
  EXPECT_EQ(artists, expected_artists);
  EXPECT_EQ(q.Artists().front().tracks, kUntagged + 1);  // the untagged and the unreadable

  std::vector<std::string> albums;
  // Asked with a small b on purpose: the artist is found without regard to ASCII case, and the
  // bytes of the ö are the same in both spellings.
  for (const LibraryAlbum& a : q.AlbumsOf("bj\xC3\xB6rk")) {
    albums.push_back(a.name);
    EXPECT_EQ(a.tracks, kTracksPerAlbum);
  }
  EXPECT_EQ(albums, (std::vector<std::string>{"Debut", "Homog\xC3\xA9nic", "Post"}));
  EXPECT_EQ(q.AlbumsOf("Bj\xC3\xB6rk")[2].year, 1992u);

  const std::vector<std::string> compilation = Titles(q.TracksOf("Various Artists", "Compilation"));
  // The whole list is compared, so order counts: the five 1.x pieces come before the five 2.x
  // ones.
  EXPECT_EQ(compilation, (std::vector<std::string>{
                             "Piece 1.1", "Piece 1.2", "Piece 1.3", "Piece 1.4", "Piece 1.5",
                             "Piece 2.1", "Piece 2.2", "Piece 2.3", "Piece 2.4", "Piece 2.5"}));
  const std::vector<LibraryTrack> debut = q.TracksOf("Bj\xC3\xB6rk", "Debut");
  // Fatal on a mismatch, because the lines below index into the vector.
  ASSERT_EQ(debut.size(), static_cast<std::size_t>(kTracksPerAlbum));
  // Track numbers start at 1, so the entry at index 0 must be track 1.
  for (std::size_t i = 0; i < debut.size(); ++i) EXPECT_EQ(debut[i].track, i + 1);
  // These tracks have no album artist, yet they were found under Björk, so browsing has to fall
  // back on another name.
  EXPECT_EQ(debut[0].album_artist, "");
  EXPECT_TRUE(q.TracksOf("Nobody", "Debut").empty());

  EXPECT_EQ(q.Roots(), std::vector<std::string>{music_.string()});
  std::vector<std::string> folders;
  // Folders sort by plain bytes, unlike artists: "untagged" follows "Various" because a small u is
  // above a capital V. The folder is "AC-DC" since a file name cannot contain a slash.
  for (const char* name : {"AC-DC", "Beatles", "Bj\xC3\xB6rk", "Miles Davis", "Olafur",
                           "Sigur R\xC3\xB3s", "Various", "untagged", "\xC3\x9Cn\xC3\xAF"}) {
    folders.push_back((music_ / name).string());
  }
  EXPECT_EQ(q.Folder(music_.string()).folders, folders);
  const LibraryFolderListing beatles = q.Folder((music_ / "Beatles").string());
  // The albums lie one level down, so this folder lists subfolders and no tracks of its own.
  EXPECT_EQ(beatles.folders.size(), 3u);
  EXPECT_TRUE(beatles.tracks.empty());
  const LibraryFolderListing abbey = q.Folder((music_ / "Beatles" / "Abbey Road").string());
  EXPECT_TRUE(abbey.folders.empty());
  ASSERT_EQ(abbey.tracks.size(), static_cast<std::size_t>(kTracksPerAlbum));
  EXPECT_EQ(abbey.tracks[0].title, TitleOf(4, 0, 1));
}

// A folder whose name sorts between a sibling and that sibling's own
// contents ("a!b" between "a" and "a/x") is listed once, and so is the
// sibling.
TEST_F(LibraryTest, FoldersNamedAlikeAreEachListedOnce) {
  // Both '!' (21) and '.' (2E) sort before '/' (2F), while 'b' sorts after it, so siblings fall on
  // either side of the contents of "a" when full paths are sorted. "a.c" has audio only in its
  // subfolder "d" and must be listed all the same.
  for (const char* path : {"a/1.wav", "a/x/2.wav", "a!b/3.wav", "a.c/d/4.wav", "ab/5.wav"}) {
    ASSERT_TRUE(maker_.Make(music_ / path, nullptr));
  }
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  std::vector<std::string> expected;
  for (const char* name : {"a", "a!b", "a.c", "ab"}) expected.push_back((music_ / name).string());
  EXPECT_EQ(library->queries()->Folder(music_.string()).folders, expected);
  // Only what is really below "a" may appear; "a!b", "a.c" and "ab" merely share its first letter.
  EXPECT_EQ(library->queries()->Folder((music_ / "a").string()).folders,
            std::vector<std::string>{(music_ / "a" / "x").string()});
}

}  // namespace
}  // namespace host::testing
