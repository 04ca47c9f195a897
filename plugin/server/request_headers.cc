#include "plugin/server/request_headers.h"

#include "platform/text.h"
#include "plugin/server/content_negotiation.h"
#include "plugin/server/header_lines.h"

RequestHeaders ReadRequestHeaders(std::string_view headers) {
  RequestHeaders seen;
  GzipAcceptance gzip;
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
    // By the name's length first: most lines (Connection, User-Agent,
    // Accept...) are none of these and cost no comparison.
    switch (name.size()) {
      case 4:
        if (!seen.host && platform::EqualsNoCase(name, "Host")) seen.host = value;
        return;
      case 6:   // Origin
      case 7:   // Referer
      case 14:  // Sec-Fetch-Site
        seen.crossSite.Add(name, value);
        return;
      case 13:
        if (!platform::EqualsNoCase(name, "If-None-Match")) return;
        if (!seen.ifNoneMatch.empty()) seen.ifNoneMatch.append(", ");
        seen.ifNoneMatch.append(value);
        return;
      case 15:
        if (platform::EqualsNoCase(name, "Accept-Encoding")) gzip.Add(value);
        return;
      default: return;
    }
  });
  seen.acceptsGzip = gzip.accepted();
  return seen;
}
