/*
 * Checks the gzip decision and the joining of entity tags on whole request texts. Request wraps
 * the header lines of a case in a request line, a Host line and the closing empty line; the test
 * about the request line and the body writes its full texts itself.
 */
#include "plugin/server/content_negotiation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Request(const std::string& lines) {
  // Each line in lines must bring its own "\r\n"; the last one here then forms the empty line that
  // ends the headers.
  return "GET /?action=playlist HTTP/1.1\r\nHost: 127.0.0.1\r\n" + lines + "\r\n";
}

TEST(AcceptsGzip, ReadsTheCodingsAndTheirQualities) {
  struct Case {
    const char* lines;
    bool accepts;
  };
  // "gzip;q=0, *" leaves gzip_ at 0 and any_ at 1, and accepted() then looks at gzip_ alone:
  // false.
  const Case cases[] = {
      {"", false},  // asks for nothing: the plain bytes, as ever
      {"Accept-Encoding: gzip\r\n", true},
      {"accept-encoding: GZIP\r\n", true},
      {"Accept-Encoding: gzip, deflate, br\r\n", true},
      {"Accept-Encoding: br;q=1.0, gzip;q=0.8, *;q=0.1\r\n", true},
      {"Accept-Encoding: x-gzip\r\n", true},
      {"Accept-Encoding: deflate, br\r\n", false},
      {"Accept-Encoding: identity\r\n", false},
      {"Accept-Encoding:\r\n", false},
      {"Accept-Encoding: gzip;q=0\r\n", false},
      {"Accept-Encoding: gzip; q=0.000\r\n", false},
      {"Accept-Encoding: gzip;q=0.001\r\n", true},
      {"Accept-Encoding: *\r\n", true},
      {"Accept-Encoding: *;q=0\r\n", false},
      // A coding named decides over "*".
      {"Accept-Encoding: gzip;q=0, *\r\n", false},
      {"Accept-Encoding: *;q=0, gzip\r\n", true},
      // Several lines count together.
      {"Accept-Encoding: br\r\nAccept-Encoding: gzip\r\n", true},
      // Only the header's own name counts.
      {"X-Accept-Encoding: gzip\r\n", false},
      {"Accept-Encodings: gzip\r\n", false},
      {"Accept-Encoding: gzipped\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(AcceptsGzip(Request(c.lines)), c.accepts);
  }
}

TEST(AcceptsGzip, TheRequestLineIsNoHeader) {
  EXPECT_FALSE(AcceptsGzip("GET /?Accept-Encoding:gzip HTTP/1.1\r\n\r\n"));
  // Lines after the headers' end are a body, not headers.
  EXPECT_FALSE(AcceptsGzip("GET / HTTP/1.1\r\n\r\nAccept-Encoding: gzip\r\n"));
}

TEST(IfNoneMatchValue, JoinsItsLines) {
  EXPECT_EQ(IfNoneMatchValue(Request("")), "");
  // The quotes and the W/ prefix must come through unchanged.
  EXPECT_EQ(IfNoneMatchValue(Request("If-None-Match: \"a\"\r\nif-none-match: W/\"b\"\r\n")),
            "\"a\", W/\"b\"");
}

}  // namespace
