/*
 * Checks that SongQueue hands positions back in arrival order, keeps repeats and stores numbers
 * unchanged. Entries copies the queue without consuming it, so a test can look at the contents
 * between operations.
 */
#include "plugin/lists/song_queue.h"

#include <gtest/gtest.h>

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

}  // namespace
