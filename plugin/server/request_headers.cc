#include "plugin/server/request_headers.h"

#include "platform/text.h"
#include "plugin/server/content_negotiation.h"
#include "plugin/server/header_lines.h"

RequestHeaders ReadRequestHeaders(std::string_view headers) {
  RequestHeaders seen;
  GzipAcceptance gzip;
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
    if (seen.crossSite.Add(name, value)) return;
    if (platform::EqualsNoCase(name, "Host")) {
      if (!seen.host) seen.host = value;
    } else if (platform::EqualsNoCase(name, "Accept-Encoding")) {
      gzip.Add(value);
    } else if (platform::EqualsNoCase(name, "If-None-Match")) {
      if (!seen.ifNoneMatch.empty()) seen.ifNoneMatch.append(", ");
      seen.ifNoneMatch.append(value);
    }
  });
  seen.acceptsGzip = gzip.accepted();
  return seen;
}
