// Test support: IPv4 addresses as the plug-in stores them. Header only; for
// GoogleTest tests.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace testing_support {

// The address of dotted ("10.0.0.1") in network byte order, converted here
// rather than by the code under test. A text that is no dotted address fails
// the running test and gives 0.
inline std::uint32_t Ipv4(const char* dotted) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1) << "not a dotted address: " << dotted;
  return a.s_addr;
}

}  // namespace testing_support
