// The header lines a request's dispatch judges it by, taken in one pass over
// the header block: the Host (host_check.h), what tells whether it comes
// from another site (cross_site.h), and the forms of answer it takes
// (content_negotiation.h). bench/run.sh, "message page, HTML": one pass for
// all of them in place of one per check, about 1,400 instructions less per
// answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plugin/server/cross_site.h"

struct RequestHeaders {
  // The first Host line's value, or none (HostHeaderValue).
  std::optional<std::string_view> host;
  CrossSiteLines crossSite;
  bool acceptsGzip = false;  // AcceptsGzip
  std::string ifNoneMatch;   // IfNoneMatchValue
};

// The lines of headers (the request as received: request line, then header
// lines up to the first empty line; names in any case), each looked at once.
// The views point into headers.
RequestHeaders ReadRequestHeaders(std::string_view headers);
