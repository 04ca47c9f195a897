// Which requests come from a page of another site, so that no web page the
// user happens to open can drive the player through the user's own browser.
//
// A browser says where a request comes from; scripts, curl and the XML
// clients say nothing, and are served as before. The remote's own pages (the
// same origin), a typed address and a bookmark pass too.
#pragma once

#include <string_view>

// What CrossSiteReason learns from one look at each header line, before it
// knows whether it must read the Origin and Referer lines against the Host.
struct CrossSiteLines {
  bool fetchSite = false;         // a Sec-Fetch-Site line is there
  bool fetchSiteForeign = false;  // and says cross-site or same-site
  bool namesOrigin = false;       // an Origin or Referer line is there to judge

  // Takes one header line (name and value trimmed) that may tell; false when
  // name is none of these.
  bool Add(std::string_view name, std::string_view value);
};

// Why a request with these header lines is refused as cross-site, or null
// when it is not:
//   - "Sec-Fetch-Site" is "cross-site" or "same-site" (any case; a page on
//     another port of the same host is same-site);
//   - without "Sec-Fetch-Site": an "Origin" that is not the origin the "Host"
//     names ("null" and a missing Host included);
//   - without either: a "Referer" of another origin than the Host's;
//   - cut: the header block did not fit what was read, so the lines that
//     would tell are unseen (a page can pad its address to push them out).
// headers is the request as received: the request line (after any empty
// lines), then header lines up to the first empty line; names in any case,
// lines ended by "\n" or "\r\n". The Host's origin is "http://" and its
// value, the default port 80 left out.
const char* CrossSiteReason(std::string_view headers, bool cut);

// The same, for a caller that has looked at every line of headers already:
// lines is what CrossSiteLines::Add made of them, host the first Host line's
// value (empty: none). headers is read again only when an Origin or Referer
// line must be judged.
const char* CrossSiteReason(const CrossSiteLines& lines, std::string_view host,
                            std::string_view headers, bool cut);
