// Which requests come from a page of another site, so that no web page the
// user happens to open can drive the player through the user's own browser.
//
// A browser says where a request comes from; scripts, curl and the XML
// clients say nothing, and are served as before. The remote's own pages (the
// same origin), a typed address and a bookmark pass too.
#pragma once

#include <string_view>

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
