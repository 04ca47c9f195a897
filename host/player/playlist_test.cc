/*
 * Checks Playlist::Move and MovedIndex: a move must carry the current song and, in shuffle, the
 * remaining play order along with the indexes. PlayOrder takes its Playlist by value, so walking
 * the copy to the end leaves the list under test where it was. The same moves run once in order
 * and once shuffled, with songs compared by name because their indexes change.
 */
#include "host/player/playlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// The songs in the order next plays them from the current one on.
std::vector<std::string> PlayOrder(Playlist list) {
  std::vector<std::string> order = {list.at(list.position())};
  while (list.MoveNext(false)) order.push_back(list.at(list.position()));
  return order;
}

TEST(PlaylistMoveTest, EntriesMoveAndTheCurrentSongAndTheShuffleOrderFollow) {
  for (const bool shuffle : {false, true}) {
    SCOPED_TRACE(shuffle ? "shuffle" : "in order");
    Playlist list(7);
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) list.Append(name);
    list.SetPosition(2);  // c
    list.SetShuffle(shuffle);
    list.MoveNext(false);
    const std::string current = list.at(list.position());
    const std::vector<std::string> order = PlayOrder(list);
    const std::uint64_t generation = list.generation();

    // The table is filled before the first move, so list.position() is the starting index. In
    // order that is 3, and the four moves before it bring d back to 3, so the fifth takes the
    // current song itself.
    const struct {
      std::size_t from, to;
    } moves[] = {{0, 5}, {5, 0}, {1, 3}, {4, 2}, {list.position(), 0}, {0, 4}};
    for (const auto& move : moves) {
      ASSERT_TRUE(list.Move(move.from, move.to)) << move.from << " -> " << move.to;
      EXPECT_EQ(list.at(list.position()), current) << "the current song stays current";
      if (shuffle) {
        EXPECT_EQ(PlayOrder(list), order) << "next plays what it would have";
      } else {
        // In order, the playlist's new order is what plays.
        std::vector<std::string> rest;
        for (std::size_t i = list.position(); i < list.size(); ++i) rest.push_back(list.at(i));
        EXPECT_EQ(PlayOrder(list), rest);
      }
    }
    EXPECT_GT(list.generation(), generation);

    Playlist before = list;
    const std::uint64_t unchanged = list.generation();
    EXPECT_TRUE(list.Move(3, 3));
    EXPECT_FALSE(list.Move(6, 0));
    EXPECT_FALSE(list.Move(0, 6));
    EXPECT_EQ(list.generation(), unchanged) << "nothing moved";
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list.at(i), before.at(i));
  }
}

TEST(PlaylistMoveTest, MovedIndexOfEveryPlace) {
  // 0 1 2 3 4 5 with 1 moved to 4: 0 2 3 4 1 5.
  const std::size_t after_down[] = {0, 4, 1, 2, 3, 5};
  // and with 4 moved to 1: 0 4 1 2 3 5.
  const std::size_t after_up[] = {0, 2, 3, 4, 1, 5};
  // The arrays give the new place of each old index, not the list after the move, so each one
  // reads like the other move's resulting list.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(MovedIndex(i, 1, 4), after_down[i]) << i;
    EXPECT_EQ(MovedIndex(i, 4, 1), after_up[i]) << i;
  }
}

}  // namespace
}  // namespace host
