#include "plugin/lists/song_queue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<int> Entries(const SongQueue& q) { return std::vector<int>(q.begin(), q.end()); }

TEST(SongQueueTest, KeepsArrivalOrderAndRepeats) {
  SongQueue q;
  EXPECT_TRUE(q.Empty());
  q.Enqueue(4);
  q.Enqueue(7);
  q.Enqueue(4);
  EXPECT_EQ(Entries(q), (std::vector<int>{4, 7, 4}));
  EXPECT_EQ(q.Size(), 3u);
}

TEST(SongQueueTest, RemoveTakesTheFirstEqualEntryOnly) {
  SongQueue q;
  for (int p : {4, 7, 4}) q.Enqueue(p);
  EXPECT_TRUE(q.Remove(4));
  // The front 4 is gone and the later one stays, so removing every repeat takes one call for each.
  EXPECT_EQ(Entries(q), (std::vector<int>{7, 4}));
  EXPECT_TRUE(q.Remove(4));
  EXPECT_EQ(Entries(q), (std::vector<int>{7}));
  EXPECT_FALSE(q.Remove(4));
  EXPECT_EQ(Entries(q), (std::vector<int>{7}));
}

TEST(SongQueueTest, DequeueTakesTheFront) {
  SongQueue q;
  q.Enqueue(7);
  q.Enqueue(4);
  EXPECT_EQ(q.Dequeue(), 7);
  EXPECT_EQ(Entries(q), (std::vector<int>{4}));
  EXPECT_EQ(q.Dequeue(), 4);
  EXPECT_TRUE(q.Empty());
  // Out of contract, but must not break anything: a position no playlist has.
  EXPECT_EQ(q.Dequeue(), -1);
  // The failed Dequeue must leave the queue empty, not with a broken size.
  EXPECT_TRUE(q.Empty());
}

TEST(SongQueueTest, PositionsAreStoredAsGiven) {
  SongQueue q;
  // A negative number and the largest int pass through: the queue checks no range.
  for (int p : {-3, 0, 2147483647}) q.Enqueue(p);
  EXPECT_EQ(Entries(q), (std::vector<int>{-3, 0, 2147483647}));
  q.Clear();
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(q.begin(), q.end());
}

TEST(SongQueueTest, FollowMoveRenumbersEveryQueuedPositionWithItsSong) {
  const struct {
    int from, to;
    std::vector<int> before, after;
  } cases[] = {
      {2, 6, {2, 5, 7, 6, 1}, {6, 4, 7, 5, 1}},  // down the list: those between step back
      {6, 2, {6, 2, 5, 7, 1}, {2, 3, 6, 7, 1}},  // up the list: those between step on
      {3, 3, {3, 4}, {3, 4}},                    // onto its own place
      {0, 1, {0, 0, 1}, {1, 1, 0}},              // repeats follow alike
      {4, 9, {20}, {20}},                        // outside the moved range: as it was
  };
  for (const auto& c : cases) {
    SongQueue q;
    for (int p : c.before) q.Enqueue(p);
    q.FollowMove(c.from, c.to);
    EXPECT_EQ(Entries(q), c.after) << c.from << " -> " << c.to;
  }
}

TEST(SongQueueTest, MoveReordersTheQueueItselfWithinItsPlaces) {
  SongQueue q;
  for (int p : {10, 20, 30, 40}) q.Enqueue(p);
  EXPECT_TRUE(q.Move(3, 0));
  EXPECT_EQ(Entries(q), (std::vector<int>{40, 10, 20, 30}));
  EXPECT_TRUE(q.Move(0, 2));
  EXPECT_EQ(Entries(q), (std::vector<int>{10, 20, 40, 30}));
  EXPECT_TRUE(q.Move(1, 1));
  EXPECT_EQ(Entries(q), (std::vector<int>{10, 20, 40, 30}));
  for (auto [from, to] : {std::pair{4, 0}, {0, 4}, {-1, 0}, {0, -1}}) {
    EXPECT_FALSE(q.Move(from, to)) << from << " -> " << to;
  }
  EXPECT_EQ(Entries(q), (std::vector<int>{10, 20, 40, 30})) << "a refused move changes nothing";
}

}  // namespace
