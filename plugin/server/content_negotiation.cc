/*
 * Reads two request headers, Accept-Encoding and If-None-Match, out of a raw header block.
 * header_lines::ForEach hands over each line's name and value; an Accept-Encoding value is then
 * split at commas and each element at its semicolons, and the verdicts collect in GzipAcceptance
 * until accepted() weighs them. That object keeps its state between Add calls, so several lines
 * count as one list.
 */
#include "plugin/server/content_negotiation.h"

#include "platform/text.h"
#include "plugin/server/header_lines.h"

namespace {

// The quality of one coding element ("gzip;q=0.5"): 0 only when it is said
// to be zero; a missing or unreadable one counts as acceptable.
bool QualityIsZero(std::string_view parameters) {
  // The first q parameter decides. In "q=0.001" the value starts with 0, but the 1 ends the scan
  // with false; "q=0.0" runs to the end and gives true.
  for (std::size_t at = 0; at <= parameters.size();) {
    std::size_t end = parameters.find(';', at);
    if (end == std::string_view::npos) end = parameters.size();
    const std::string_view parameter = header_lines::Trim(parameters.substr(at, end - at));
    at = end + 1;
    if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') ||
        header_lines::Trim(parameter.substr(1)).substr(0, 1) != "=") {
      continue;
    }
    const std::string_view value = header_lines::Trim(parameter.substr(parameter.find('=') + 1));
    if (value.empty() || value[0] != '0') return false;
    for (char c : value.substr(1)) {
      if (c != '.' && c != '0') return false;
    }
    return true;
  }
  return false;
}

// Calls visit(element) for each comma-separated element of value, trimmed,
// empty ones skipped.
template <typename Visit>
void ForEachElement(std::string_view value, Visit visit) {
  for (std::size_t at = 0; at <= value.size();) {
    std::size_t end = value.find(',', at);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view element = header_lines::Trim(value.substr(at, end - at));
    at = end + 1;
    if (!element.empty()) visit(element);
  }
}

}  // namespace

void GzipAcceptance::Add(std::string_view value) {
  ForEachElement(value, [&](std::string_view element) {
    // Without a semicolon this is npos, and substr(0, npos) below takes the whole element.
    const std::size_t semicolon = element.find(';');
    const std::string_view coding = header_lines::Trim(element.substr(0, semicolon));
    const bool zero = semicolon != std::string_view::npos &&
                      QualityIsZero(element.substr(semicolon + 1));
    if (platform::EqualsNoCase(coding, "gzip") || platform::EqualsNoCase(coding, "x-gzip")) {
      // Both spellings share gzip_, so a later element overrides an earlier one: "gzip;q=0,
      // x-gzip" ends at 1.
      gzip_ = zero ? 0 : 1;
    } else if (coding == "*") {
      any_ = zero ? 0 : 1;
    }
  });
}

bool AcceptsGzip(std::string_view headers) {
  GzipAcceptance gzip;
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
    if (platform::EqualsNoCase(name, "Accept-Encoding")) gzip.Add(value);
  });
  return gzip.accepted();
}

std::string IfNoneMatchValue(std::string_view headers) {
  std::string joined;
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
    if (!platform::EqualsNoCase(name, "If-None-Match")) return;
    // Tests the text so far, not the number of lines, so an empty first value brings no leading
    // separator.
    if (!joined.empty()) joined.append(", ");
    joined.append(value);
  });
  return joined;
}
