/*
 * Covers the playlist commands at two levels: what the answer page says or lists, and which
 * actions reach the player. The position and paging commands share one table over playlists of
 * varying size. The load tests work with real files in the fixture's folder, because load looks a
 * name up on disk before it hands anything to the player.
 */
#include "plugin/commands/playlist_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testing/command_fixture.h"

namespace {

using command_test::CommandTest;
using command_test::Page;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A row fills either message or ids, depending on the page kind; an empty actions list states that
// the player must not be changed.
struct ListCase {
  int entries;
  const char* query;
  const char* kind;
  const char* message;               // for message pages
  std::vector<std::string> ids;      // song rows, for song pages
  std::vector<std::string> actions;  // what the player was told to do
};

class PlaylistTest : public CommandTest {};

// Positions run from 0 to one below the number of entries, so 3 is refused with three entries and
// 0 is refused with none. Paging stops at the end of the list: offset 8 with limit 5 out of ten
// entries gives 8 and 9. An offset at the end or a negative limit still gives a playlist page,
// with no rows.
TEST_F(PlaylistTest, CurrentPlaylistRemoveAndClear) {
  const ListCase cases[] = {
      {3, "current", "current", "", {"1"}, {}},
      {3, "current&pos=2", "indexed", "", {"2"}, {}},
      {3, "current&pos=3", "message", "Song Position Outside of Playlist Range", {}, {}},
      {0, "current&pos=0", "message", "Song Position Outside of Playlist Range", {}, {}},
      {3, "current&pos=x", "indexed", "", {"0"}, {}},
      {10, "playlist", "playlist", "", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, {}},
      {10, "playlist&offset=8&limit=5", "playlist", "", {"8", "9"}, {}},
      {10, "playlist&limit=2&offset=3", "playlist", "", {"3", "4"}, {}},
      {10, "playlist&offset=10", "playlist", "", {}, {}},
      {10, "playlist&limit=-1", "playlist", "", {}, {}},
      {5, "remove&pos=4", "message", "Song id 4 removed from playlist", {}, {"delete 4"}},
      {5, "remove&pos=0", "message", "Song id 0 removed from playlist", {}, {"delete 0"}},
      {5, "remove&pos=5", "message", "Song Position Outside of Playlist Range", {}, {}},
      {5, "remove&pos=-1", "message", "Song Position Outside of Playlist Range", {}, {}},
      {5, "remove", "message", "Position Parameter Missing or Invalid", {}, {}},
      {5, "remove&pos=", "message", "Position Parameter Missing or Invalid", {}, {}},
      {5, "clear_playlist", "message", "Playlist Cleared", {}, {"clear"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.query);
    SetPlaylist(c.entries);
    // Entry 1 is made current where it exists, so that the plain "current" row cannot pass by
    // showing entry 0 by default.
    player.position = c.entries > 1 ? 1 : 0;
    player.actions.clear();
    Page page = Run(c.query);
    EXPECT_EQ(page.kind, c.kind);
    EXPECT_EQ(page.message, c.message);
    EXPECT_THAT(page.ids, ElementsAreArray(c.ids));
    EXPECT_THAT(player.actions, ElementsAreArray(c.actions));
  }
}

// The table above sees only the delete action; this looks at the files that remain, in their
// order.
TEST_F(PlaylistTest, RemoveDeletesThatEntryAndNoOther) {
  SetPlaylist(5);
  Run("remove&pos=4");
  EXPECT_THAT(player.Files(), ElementsAre("/music/song0.mp3", "/music/song1.mp3",
                                          "/music/song2.mp3", "/music/song3.mp3"));
}

// The queue entry and the blocked file both refer to songs that are gone after the clear, and both
// must stay.
TEST_F(PlaylistTest, ClearPlaylistLeavesTheQueueAndTheBlockList) {
  SetPlaylist(5);
  state.lists.songQueue.Enqueue(3);
  state.lists.blockList.Add("/music/song2.mp3");
  Run("clear_playlist");
  EXPECT_TRUE(player.playlist.empty());
  EXPECT_EQ(state.lists.songQueue.Size(), 1u);
  EXPECT_TRUE(state.lists.blockList.Contains("/music/song2.mp3"));
}

// Creates the files whose names test decoding: one with a space, one with a literal "%41", and one
// with the two UTF-8 bytes C3 B6 for a letter outside ASCII.
class LoadTest : public CommandTest {
 protected:
  LoadTest() {
    std::ofstream(folder.path() + "My Song.mp3") << "x";
    std::ofstream(folder.path() + "A%41.mp3") << "x";
    std::ofstream(folder.path() + "Bj\xC3\xB6rk.mp3") << "x";
    SetPlaylist(2);
  }
  std::string Path(const std::string& name) const { return folder.path() + name; }
  // What the player records for a file handed to it: the name and cbData.
  std::string Added(const std::string& name) const {
    // The size counts the terminating zero as well, hence the plus one: a name of 10 characters is
    // recorded with 11.
    return "add " + name + " (" + std::to_string(name.size() + 1) + ")";
  }
};

// Parameter order and the letter case of the type make no difference. A folder is accepted like a
// file, whereas names with the wildcards "*" and "?" are reported as missing even though
// "My?Song.mp3" would match a file that exists. The playlist row expects the clear before the add.
TEST_F(LoadTest, AnswersAndWhatReachesThePlayer) {
  const std::string song = Path("My Song.mp3");
  const struct {
    std::string query;
    const char* message;
    std::vector<std::string> actions;
  } cases[] = {
      {"load&filename=" + Path("My%20Song.mp3") + "&type=song",
       "Song Loaded (Assuming Correct File Name)",
       {Added(song)}},
      {"load&filename=" + Path("My%20Song.mp3") + "&type=SONG",
       "Song Loaded (Assuming Correct File Name)",
       {Added(song)}},
      {"load&type=Song&filename=" + Path("My%20Song.mp3"),
       "Song Loaded (Assuming Correct File Name)",
       {Added(song)}},
      {"load&filename=" + Path("My%20Song.mp3") + "&type=playlist",
       "Playlist Loaded (Assuming Correct File Name)",
       {"clear", Added(song)}},
      // Only %20 is decoded: the name with %41 is looked up as it stands.
      {"load&filename=" + Path("A%41.mp3") + "&type=song",
       "Song Loaded (Assuming Correct File Name)",
       {Added(Path("A%41.mp3"))}},
      // A name that does not exist so is tried fully decoded, as a browser
      // encodes a path with letters outside ASCII.
      {"load&filename=" + Path("Bj%C3%B6rk.mp3") + "&type=song",
       "Song Loaded (Assuming Correct File Name)",
       {Added(Path("Bj\xC3\xB6rk.mp3"))}},
      {"load&filename=" + folder.path() + "&type=song",
       "Song Loaded (Assuming Correct File Name)",
       {Added(folder.path())}},
      {"load&filename=" + Path("My%20Song.mp3") + "&type=list", "Invalid Type Parameter", {}},
      // Existence comes before the type.
      {"load&filename=" + Path("Missing.mp3") + "&type=list",
       "File Name Does Not Exist or Unacceptable Permissions to Access",
       {}},
      {"load&filename=" + Path("Missing.mp3") + "&type=song",
       "File Name Does Not Exist or Unacceptable Permissions to Access",
       {}},
      {"load&filename=" + Path("*.mp3") + "&type=song",
       "File Name Does Not Exist or Unacceptable Permissions to Access",
       {}},
      {"load&filename=" + Path("My?Song.mp3") + "&type=song",
       "File Name Does Not Exist or Unacceptable Permissions to Access",
       {}},
      {"load&filename=C:&type=song",
       "File Name Does Not Exist or Unacceptable Permissions to Access",
       {}},
      {"load&filename=" + Path("My%20Song.mp3"),
       "File Name and/or Type Parameters Missing or Invalid",
       {}},
      {"load&type=song", "File Name and/or Type Parameters Missing or Invalid", {}},
      {"load&filename=&type=song", "File Name and/or Type Parameters Missing or Invalid", {}},
      {"load", "File Name and/or Type Parameters Missing or Invalid", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // Only the actions are reset between rows; the playlist may grow or be replaced, which does
    // not matter because load answers by name and type alone.
    player.actions.clear();
    Page page = Run(c.query);
    EXPECT_EQ(page.kind, "message");
    EXPECT_EQ(page.message, c.message);
    EXPECT_THAT(player.actions, ElementsAreArray(c.actions));
  }
}

// Pins the length limit from both sides by padding the folder path to exactly 259 and 260
// characters.
TEST_F(LoadTest, NameOf259CharactersIsCheckedAndOf260Refused) {
  std::string base = folder.path();
  std::string name259 = base + std::string(259 - base.size(), 'n');
  std::string name260 = name259 + "n";
  ASSERT_EQ(name259.size(), 259u);
  std::ofstream(name259) << "x";
  // The longer file exists too, so its refusal can only come from the length, and the message
  // expected below is the one for parameters and not the one for a missing file.
  std::ofstream(name260) << "x";
  EXPECT_EQ(Run("load&filename=" + name259 + "&type=song").message,
            "Song Loaded (Assuming Correct File Name)");
  EXPECT_EQ(Run("load&filename=" + name260 + "&type=song").message,
            "File Name and/or Type Parameters Missing or Invalid");
  // The limit counts the name as sent, before "%20" is decoded: 260 sent
  // characters are refused although the decoded name exists.
  std::string stem = base + std::string(260 - base.size() - 3, 'm');
  // The stem has 257 characters, so the file name on disk has 258 and is within the limit, while
  // the sent form with "%20" has 260.
  std::ofstream(stem + " ") << "x";
  ASSERT_EQ((stem + "%20").size(), 260u);
  EXPECT_EQ(Run("load&filename=" + stem + "%20&type=song").message,
            "File Name and/or Type Parameters Missing or Invalid");
}

}  // namespace
