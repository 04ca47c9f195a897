/*
 * Checks which requests CrossSiteReason refuses, and by which header, through the overload that
 * takes raw header text and so finds the Host and the telling lines itself. Reason wraps header
 * lines into a request for the table of cases; the request line, leading empty lines and input
 * without headers are tested on full texts. A null result means served, any other names what
 * decided.
 */
#include "plugin/server/cross_site.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* Reason(const std::string& header_lines, bool cut = false) {
  // The request string dies at the end of this statement, yet the pointer stays valid:
  // CrossSiteReason returns null or a string literal, never a pointer into headers.
  return CrossSiteReason("GET /?action=play HTTP/1.1\r\n" + header_lines + "\r\n", cut);
}

TEST(CrossSiteReason, JudgesTheHeadersABrowserSends) {
  const struct {
    const char* what;
    const char* lines;
    const char* reason;  // null: served
  } cases[] = {
      {"a script: no such header", "Host: 127.0.0.1:8080\r\nUser-Agent: curl/8\r\n", nullptr},
      {"no header lines at all", "", nullptr},
      {"typed address or bookmark", "Host: h:8080\r\nSec-Fetch-Site: none\r\n", nullptr},
      {"the remote's own page", "Host: h:8080\r\nSec-Fetch-Site: same-origin\r\n", nullptr},
      {"another site", "Host: h:8080\r\nSec-Fetch-Site: cross-site\r\n", "Sec-Fetch-Site"},
      {"another port of the host", "Host: h:8080\r\nsec-fetch-site: Same-Site\r\n",
       "Sec-Fetch-Site"},
      {"any one of several says so", "Sec-Fetch-Site: none\r\nSec-Fetch-Site: cross-site\r\n",
       "Sec-Fetch-Site"},
      // Sec-Fetch-Site decides when it is there; Origin only without it.
      {"same-origin fetch with its Origin",
       "Host: h:8080\r\nSec-Fetch-Site: same-origin\r\n"
       "Origin: http://h:8080\r\n",
       nullptr},
      {"the Host's origin", "Host: h:8080\r\nOrigin: http://h:8080\r\n", nullptr},
      {"the Host's origin, other case, spaces", "host:\tH:8080 \r\nORIGIN:  http://h:8080\r\n",
       nullptr},
      {"the default port either way", "Host: h\r\nOrigin: http://h:80\r\n", nullptr},
      {"the default port the other way", "Host: h:80\r\nOrigin: http://h\r\n", nullptr},
      {"Origin before Host", "Origin: http://h:8080\r\nHost: h:8080\r\n", nullptr},
      {"IPv6 host", "Host: [::1]:8080\r\nOrigin: http://[::1]:8080\r\n", nullptr},
      {"another port", "Host: h:8080\r\nOrigin: http://h:8081\r\n", "Origin"},
      {"another host", "Host: h:8080\r\nOrigin: http://evil:8080\r\n", "Origin"},
      {"a longer host", "Host: h:8080\r\nOrigin: http://h:80801\r\n", "Origin"},
      {"https is another origin", "Host: h:8080\r\nOrigin: https://h:8080\r\n", "Origin"},
      {"an opaque origin", "Host: h:8080\r\nOrigin: null\r\n", "Origin"},
      {"an Origin without a Host", "Origin: http://h:8080\r\n", "Origin"},
      {"an empty Host", "Host:\r\nOrigin: http://h:8080\r\n", "Origin"},
      {"a second, foreign Origin", "Host: h\r\nOrigin: http://h\r\nOrigin: http://evil\r\n",
       "Origin"},
      // Without either header a page's address in Referer still tells.
      {"a link on the remote's page", "Host: h:8080\r\nReferer: http://h:8080/?action=playlist\r\n",
       nullptr},
      {"a link on another page", "Host: h:8080\r\nReferer: http://evil/page.html\r\n", "Referer"},
      {"a script's odd Referer", "Host: h:8080\r\nReferer: my-script\r\n", nullptr},
      {"Origin decides over Referer",
       "Host: h:8080\r\nOrigin: http://h:8080\r\n"
       "Referer: http://evil/\r\n",
       nullptr},
      // Only the header lines count: not the request line, not a body.
      {"a body after the headers", "Host: h\r\n\r\nOrigin: http://evil\r\n", nullptr},
      {"a line without a colon", "Host: h\r\nnonsense\r\nOrigin: http://h\r\n", nullptr},
      {"bare line feeds", "Host: h\nSec-Fetch-Site: cross-site\n", "Sec-Fetch-Site"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* reason = Reason(c.lines);
    if (c.reason == nullptr) {
      // reason is streamed only when the check fails, and then it is not null.
      EXPECT_EQ(reason, nullptr) << reason;
    } else {
      // A null ends the whole test here, so the cases further down the table do not run.
      ASSERT_NE(reason, nullptr);
      // Compares the characters, since equal literals in two source files need not share an
      // address.
      EXPECT_STREQ(reason, c.reason);
    }
  }
}

TEST(CrossSiteReason, TheRequestLineAndLeadingEmptyLinesAreNotHeaders) {
  EXPECT_EQ(CrossSiteReason("GET /?Origin: http://evil HTTP/1.1\r\nHost: h\r\n\r\n", false),
            nullptr);
  EXPECT_STREQ(
      CrossSiteReason("\r\n\r\nGET / HTTP/1.1\r\nHost: h\r\nOrigin: http://evil\r\n\r\n", false),
      "Origin");
  // With no header line to read, no flag of CrossSiteLines is set, which means served.
  EXPECT_EQ(CrossSiteReason("", false), nullptr);
  EXPECT_EQ(CrossSiteReason("GET /?action=play HTTP/1.0", false), nullptr);
}

// A header block too long to read whole may hide the lines that tell.
TEST(CrossSiteReason, ACutHeaderBlockIsRefused) {
  // A lone Host line is served when cut is false, so cut alone causes this refusal; the wording of
  // the reason is left open.
  EXPECT_NE(Reason("Host: h\r\n", /*cut=*/true), nullptr);
}

}  // namespace
