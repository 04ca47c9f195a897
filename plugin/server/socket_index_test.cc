#include "plugin/server/socket_index.h"

#include <gtest/gtest.h>

namespace {

// Sockets the index never held, negative ones among them, find nothing; a
// socket forgotten and its number handed out again holds the new value.
TEST(SocketIndexTest, FindsWhatEachSocketHoldsAndNothingForOthers) {
  SocketIndex<int> index;
  for (SOCKET s : {-1, 0, 7, 100000}) EXPECT_EQ(index.Find(s), nullptr) << s;
  index.Put(7, 70);
  index.Put(3, 30);
  index.Put(7, 71);
  EXPECT_EQ(index.size(), 2u);
  ASSERT_NE(index.Find(7), nullptr);
  EXPECT_EQ(*index.Find(7), 71);
  for (SOCKET s : {-1, 0, 4, 8}) EXPECT_EQ(index.Find(s), nullptr) << s;

  index.Erase(7);
  index.Erase(7);
  index.Erase(-1);
  index.Erase(1000);
  EXPECT_EQ(index.size(), 1u);
  EXPECT_EQ(index.Find(7), nullptr);
  index.Put(7, 72);
  EXPECT_EQ(*index.Find(7), 72);
  EXPECT_EQ(*index.Find(3), 30);
  EXPECT_EQ(index.size(), 2u);
}

}  // namespace
