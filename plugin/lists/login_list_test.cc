/*
 * Checks that LoginList holds each address once and iterates by the signed little-endian reading
 * of its bytes. Ipv4 turns dotted text into the stored form and Dotted turns the list back into
 * text, so the expected orders can be read as plain addresses.
 */
#include "plugin/lists/login_list.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ipv4_address.h"

namespace {

using testing_support::Ipv4;

std::vector<std::string> Dotted(const LoginList& list) {
  std::vector<std::string> out;
  for (std::uint32_t address : list) {
    in_addr a{};
    a.s_addr = address;
    // inet_ntoa reuses one static buffer, so the text is copied into a string before the next call
    // overwrites it.
    out.push_back(inet_ntoa(a));
  }
  return out;
}

TEST(LoginListTest, EachAddressOnce) {
  LoginList list;
  list.Add(Ipv4("192.168.0.5"));
  list.Add(Ipv4("192.168.0.5"));
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_TRUE(list.Contains(Ipv4("192.168.0.5")));
  EXPECT_FALSE(list.Contains(Ipv4("192.168.0.6")));
  EXPECT_TRUE(list.Remove(Ipv4("192.168.0.5")));
  EXPECT_FALSE(list.Remove(Ipv4("192.168.0.5")));
  EXPECT_EQ(list.Size(), 0u);
}

TEST(LoginListTest, OrderedByTheBytesReadAsSignedLittleEndian) {
  // The last byte weighs most, and a last byte of 128 or more makes the
  // number negative, so it comes first.
  const struct {
    std::vector<const char*> added;
    std::vector<std::string> listed;
  } cases[] = {
      {{"10.0.0.1", "10.0.0.200", "10.0.1.2"}, {"10.0.0.200", "10.0.0.1", "10.0.1.2"}},
      {{"1.0.0.2", "2.0.0.1", "0.0.0.0"}, {"0.0.0.0", "2.0.0.1", "1.0.0.2"}},
      {{"0.0.0.127", "0.0.0.128", "255.255.255.255", "127.0.0.1"},
       {"0.0.0.128", "255.255.255.255", "127.0.0.1", "0.0.0.127"}},
      {{"1.2.3.4", "4.3.2.1", "1.3.2.4"}, {"4.3.2.1", "1.3.2.4", "1.2.3.4"}},
  };
  // In the third case the expected order has the keys 0x80000000 (the lowest negative), 0xFFFFFFFF
  // (-1), 0x0100007F and 0x7F000000, which ascend as signed numbers.
  for (const auto& c : cases) {
    LoginList list;
    for (const char* a : c.added) list.Add(Ipv4(a));
    EXPECT_EQ(Dotted(list), c.listed);
  }
}

TEST(LoginListTest, Clear) {
  LoginList list;
  list.Add(Ipv4("10.0.0.1"));
  list.Add(Ipv4("10.0.0.2"));
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_FALSE(list.Contains(Ipv4("10.0.0.1")));
}

}  // namespace
