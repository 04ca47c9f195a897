/*
 * Checks the queue and block list commands by running query strings through the handlers and
 * comparing the answer page and the list left behind. Two tables cover single requests: a list is
 * filled, one request runs, and then page kind, message, listed ids and list contents are
 * compared. Of the other tests, one runs several requests against a changing playlist, and one
 * searches the raw answer text for names that the parsed ids do not show.
 */
#include "plugin/commands/queue_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/command_fixture.h"

namespace {

using command_test::CommandTest;
using command_test::Page;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<int> QueueOf(const PluginState& state) {
  return std::vector<int>(state.lists.songQueue.begin(), state.lists.songQueue.end());
}
std::vector<std::string> BlockedOf(const PluginState& state) {
  return std::vector<std::string>(state.lists.blockList.begin(), state.lists.blockList.end());
}

class QueueCommandsTest : public CommandTest {
 protected:
  // Five songs make 0 to 4 the valid positions, so pos=5 in the tables is the first one past the
  // end.
  QueueCommandsTest() { SetPlaylist(5); }
};

TEST_F(QueueCommandsTest, QueueAndRemoveQueue) {
  const struct {
    // Queued positions, front first. They go in through Enqueue, without the command's range
    // check, which lets a row start with 42 or 9 although the playlist ends at 4.
    std::vector<int> before;
    const char* query;
    const char* kind;
    const char* message;
    // Ids the page shows, as text. They can differ from the queue: 4, 1, 9, 4 is shown as 4, 1, 4
    // while the queue itself keeps the 9.
    std::vector<std::string> ids;
    std::vector<int> after;
  } cases[] = {
      {{}, "queue&pos=3", "indexed", "", {"3"}, {3}},
      {{3}, "queue&pos=3", "indexed", "", {"3"}, {3, 3}},
      {{}, "queue&pos=0", "indexed", "", {"0"}, {0}},
      {{1}, "queue&pos=5", "message", "Song Position Outside of Playlist Range", {}, {1}},
      {{1}, "queue&pos=-1", "message", "Song Position Outside of Playlist Range", {}, {1}},
      {{1}, "queue", "message", "Position Parameter Missing or Invalid", {}, {1}},
      {{3, 5, 3}, "remove_queue&id=3", "message", "Song removed from Song Queue", {}, {5, 3}},
      {{3, 5, 3}, "remove_queue&id=8", "message", "Song ID was not in Song Queue", {}, {3, 5, 3}},
      // No range check: any queued number can be taken out.
      {{42}, "remove_queue&id=42", "message", "Song removed from Song Queue", {}, {}},
      {{4, 0}, "remove_queue&id=abc", "message", "Song removed from Song Queue", {}, {4}},
      {{4}, "remove_queue&id=abc", "message", "Song ID was not in Song Queue", {}, {4}},
      {{4}, "remove_queue", "message", "ID Parameter Missing or Invalid", {}, {4}},
      {{4}, "remove_queue&id=", "message", "ID Parameter Missing or Invalid", {}, {4}},
      // The page lists the queue front to back and leaves out positions the
      // playlist no longer has.
      {{4, 1, 9, 4}, "show_queue", "special", "", {"4", "1", "4"}, {4, 1, 9, 4}},
      {{}, "show_queue", "special", "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // The state outlives the row, so leftovers of the row before would end up in this one's
    // `after`.
    state.lists.songQueue.Clear();
    for (int p : c.before) state.lists.songQueue.Enqueue(p);
    Page page = Run(c.query);
    EXPECT_EQ(page.kind, c.kind);
    EXPECT_EQ(page.message, c.message);
    EXPECT_THAT(page.ids, ElementsAreArray(c.ids));
    EXPECT_THAT(QueueOf(state), ElementsAreArray(c.after));
  }
}

TEST_F(QueueCommandsTest, BlockAndRemoveBlock) {
  const struct {
    std::vector<std::string> before;
    const char* query;
    const char* kind;
    const char* message;
    // Position shown for a song, or -1 for an entry of the block list page: that list stores
    // names, not positions.
    std::vector<std::string> ids;
    // Compared letter for letter: after a refused duplicate the stored spelling stays, so
    // /MUSIC/Song2.MP3 is not replaced by the player's own.
    std::vector<std::string> after;
  } cases[] = {
      {{}, "block&pos=2", "indexed", "", {"2"}, {"/music/song2.mp3"}},
      {{"/music/song2.mp3"},
       "block&pos=2",
       "message",
       "Song Already in Block List",
       {},
       {"/music/song2.mp3"}},
      // Names match whatever their letter case.
      {{"/MUSIC/Song2.MP3"},
       "block&pos=2",
       "message",
       "Song Already in Block List",
       {},
       {"/MUSIC/Song2.MP3"}},
      {{}, "block&pos=5", "message", "Song Position Outside of Playlist Range", {}, {}},
      {{}, "block", "message", "Position Parameter Missing or Invalid", {}, {}},
      {{"/music/song1.mp3"},
       "remove_block&id=1",
       "message",
       "Song removed from Block List",
       {},
       {}},
      {{"/Music/SONG1.mp3"},
       "remove_block&id=1",
       "message",
       "Song removed from Block List",
       {},
       {}},
      {{"/music/song1.mp3"},
       "remove_block&id=2",
       "message",
       "Song was not in Block List",
       {},
       {"/music/song1.mp3"}},
      {{"/music/song1.mp3"},
       "remove_block&id=99",
       "message",
       "Song was not in Block List",
       {},
       {"/music/song1.mp3"}},
      {{"/music/song1.mp3"},
       "remove_block&id=-1",
       "message",
       "Song was not in Block List",
       {},
       {"/music/song1.mp3"}},
      {{"/music/song1.mp3"},
       "remove_block",
       "message",
       "ID Parameter Missing or Invalid",
       {},
       {"/music/song1.mp3"}},
      {{"gamma.mp3", "beta.mp3", "Alpha.mp3"},
       "show_block",
       "special",
       "",
       {"-1", "-1", "-1"},
       {"Alpha.mp3", "beta.mp3", "gamma.mp3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    state.lists.blockList.Clear();
    // Names given as gamma, beta, Alpha are read back as Alpha, beta, gamma, so `after` has to be
    // written in the list's order, not in the order of adding.
    for (const std::string& name : c.before) state.lists.blockList.Add(name);
    Page page = Run(c.query);
    EXPECT_EQ(page.kind, c.kind);
    EXPECT_EQ(page.message, c.message);
    EXPECT_THAT(page.ids, ElementsAreArray(c.ids));
    EXPECT_THAT(BlockedOf(state), ElementsAreArray(c.after));
  }
}

TEST_F(QueueCommandsTest, BlockFollowsTheFileAcrossPositions) {
  player.SetFiles(
      {"a.mp3", "b.mp3", "Shared.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "SHARED.MP3"});
  Run("block&pos=2");
  // The same file at another position is already blocked.
  EXPECT_EQ(Run("block&pos=7").message, "Song Already in Block List");
  // The playlist is reordered: the blocked file now stands at 6, another at 2.
  player.SetFiles({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "shared.mp3"});
  // Position 2 now holds c.mp3, which was never blocked, so the entry must survive this request.
  EXPECT_EQ(Run("remove_block&id=2").message, "Song was not in Block List");
  EXPECT_EQ(Run("remove_block&id=6").message, "Song removed from Block List");
  EXPECT_EQ(state.lists.blockList.Size(), 0u);
}

TEST_F(QueueCommandsTest, ShowBlockListsTheStoredNamesInOrder) {
  for (const char* name : {"beta.mp3", "Alpha.mp3", "gamma.mp3"}) state.lists.blockList.Add(name);
  Run("show_block&info=filename");
  std::size_t alpha = last_answer.find(">Alpha.mp3<");
  std::size_t beta = last_answer.find(">beta.mp3<");
  std::size_t gamma = last_answer.find(">gamma.mp3<");
  // A missing name gives npos, the largest size_t, so without these checks an absent gamma would
  // pass as coming last.
  ASSERT_NE(alpha, std::string::npos);
  ASSERT_NE(beta, std::string::npos);
  ASSERT_NE(gamma, std::string::npos);
  EXPECT_LT(alpha, beta);
  EXPECT_LT(beta, gamma);
}

}  // namespace
