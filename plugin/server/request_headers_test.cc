#include "plugin/server/request_headers.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/server/content_negotiation.h"
#include "plugin/server/cross_site.h"
#include "plugin/server/host_check.h"

namespace {

// The one pass finds what each check finds in its own pass over the same
// lines, whatever their order, case, repetition and line ends.
TEST(RequestHeadersTest, OnePassFindsWhatEachCheckFinds) {
  const std::string blocks[] = {
      "GET /?action=nosuch HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n",
      "GET / HTTP/1.1\n\n",
      "\r\nGET / HTTP/1.1\r\nhost: first\r\nHOST: second\r\n\r\n",
      "GET / HTTP/1.1\r\nOrigin: http://evil.example\r\nHost: player:80\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: player\r\nOrigin: http://player\r\n\r\n",
      "GET / HTTP/1.1\r\nReferer: http://other/page\r\nHost: player\r\n\r\n",
      "GET / HTTP/1.1\r\nReferer: not a url\r\nHost: player\r\n\r\n",
      "GET / HTTP/1.1\r\nsec-fetch-site: CROSS-SITE\r\nHost: player\r\n\r\n",
      "GET / HTTP/1.1\r\nSec-Fetch-Site: same-origin\r\nOrigin: http://x\r\nHost: y\r\n\r\n",
      "GET / HTTP/1.1\r\nAccept-Encoding: deflate, gzip;q=0\r\nAccept-Encoding: *\r\n\r\n",
      "GET / HTTP/1.1\r\naccept-encoding: x-gzip\r\nIf-None-Match: \"a\"\r\n"
      "if-none-match: \"b\", W/\"c\"\r\n\r\n",
      "GET / HTTP/1.1\r\nIf-None-Match:\r\nIf-None-Match: \"d\"\r\nno colon here\r\n\r\n"
      "Host: after the end\r\n",
  };
  for (const std::string& block : blocks) {
    SCOPED_TRACE(block);
    const RequestHeaders seen = ReadRequestHeaders(block);
    EXPECT_EQ(seen.host, HostHeaderValue(block));
    EXPECT_EQ(seen.acceptsGzip, AcceptsGzip(block));
    EXPECT_EQ(seen.ifNoneMatch, IfNoneMatchValue(block));
    for (bool cut : {false, true}) {
      const char* alone = CrossSiteReason(block, cut);
      const char* shared =
          CrossSiteReason(seen.crossSite, seen.host.value_or(std::string_view()), block, cut);
      EXPECT_EQ(std::string(alone != nullptr ? alone : "-"),
                std::string(shared != nullptr ? shared : "-"));
    }
  }
}

}  // namespace
