#include "plugin/server/host_check.h"

#include <gtest/gtest.h>

namespace {

TEST(HostCheckTest, OnlyAddressesLocalhostTheOwnNameAndAllowedNamesMayBeNamed) {
  struct Case {
    const char* host;
    const char* allowed;
    bool served;
  };
  // The machine is "deskpi" here.
  const Case cases[] = {
      // IP addresses, with and without a port.
      {"127.0.0.1", "", true},
      {"192.168.1.20:8080", "", true},
      {"[::1]", "", true},
      {"[fe80::1]:8080", "", true},
      {"::1", "", false},  // an IPv6 address wants its brackets
      {"[not-an-address]", "", false},
      {"[::1", "", false},
      {"127.1", "", false},  // a name as far as a Host goes
      {"999.0.0.1", "", false},
      // localhost and the machine's own name, in any case, with or without
      // ".local", a final dot or a port.
      {"localhost", "", true},
      {"LocalHost:8080", "", true},
      {"localhost.", "", true},
      {"deskpi", "", true},
      {"DESKPI.local:80", "", true},
      {"deskpi.local.", "", true},
      {"deskpi.lan", "", false},
      {"xdeskpi", "", false},
      // Names the user allows: commas or blanks between, case and ports not
      // counted, in the list or in the request.
      {"music.example:8080", "music.example", true},
      {"Music.Example", "proxy.home, music.example:443", true},
      {"proxy.home", "proxy.home,music.example", true},
      {"proxy.home", "  other\tproxy.home  ", true},
      {"proxy.homes", "proxy.home", false},
      {"home", "proxy.home", false},
      // Foreign names, and what is no host at all.
      {"attacker.example", "", false},
      {"attacker.example:8080", "music.example", false},
      {"localhost.attacker.example", "", false},
      {"attacker.example:80:80", "attacker.example", false},
      {"attacker.example:http", "attacker.example", false},
      {":8080", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostMayNameThePlayer(c.host, "deskpi", c.allowed), c.served)
        << c.host << " / allowed: " << c.allowed;
  }
  // An empty Host is served as a missing one is; with no own name known,
  // only the other rules count.
  EXPECT_TRUE(HostMayNameThePlayer("", "deskpi", ""));
  EXPECT_FALSE(HostMayNameThePlayer("deskpi", "", ""));
  EXPECT_FALSE(HostMayNameThePlayer(".local", "", ""));
}

TEST(HostCheckTest, TheHostValueIsTheFirstHostLine) {
  EXPECT_EQ(HostHeaderValue("GET / HTTP/1.1\r\nhost:  a.example:80 \r\nHost: b\r\n\r\n"),
            "a.example:80");
  EXPECT_EQ(HostHeaderValue("GET / HTTP/1.1\nAccept: */*\nHost:\n\n"), "");
  EXPECT_EQ(HostHeaderValue("GET / HTTP/1.1\r\nAccept: */*\r\n\r\nHost: body\r\n"), std::nullopt);
  EXPECT_EQ(HostHeaderValue("GET /?Host: x HTTP/1.0\r\n\r\n"), std::nullopt);
  EXPECT_EQ(HostHeaderValue(""), std::nullopt);
}

}  // namespace
