#include "plugin/server/cross_site.h"

#include <cstddef>

#include "platform/text.h"

namespace {

// Plain loops rather than find_first_not_of with a set, which looks the set
// up for every byte: this runs over every header of every request.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Calls visit(name, value) for each header line, the request line and any
// empty lines before it skipped, up to the empty line that ends the headers.
template <typename Visit>
void ForEachHeader(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
  if (at == text.size()) return;
  at = text.find('\n', at);  // the end of the request line
  while (at != std::string_view::npos && at + 1 < text.size()) {
    const std::size_t start = at + 1;
    at = text.find('\n', start);
    std::string_view line =
        text.substr(start, at == std::string_view::npos ? text.npos : at - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) return;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    visit(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
}

// An authority (host and port) with the default port of http left out, so
// that "x:80" and "x" name one origin.
std::string_view WithoutDefaultPort(std::string_view authority) {
  if (authority.ends_with(":80")) authority.remove_suffix(3);
  if (authority.ends_with(':')) authority.remove_suffix(1);
  return authority;
}

// Whether url ("scheme://authority[/path...]") is of the origin that the
// Host value host names. Anything that is not such a url is not.
bool SameOriginAsHost(std::string_view url, std::string_view host) {
  constexpr std::string_view kScheme = "http://";
  if (host.empty() || url.size() < kScheme.size() ||
      !platform::EqualsNoCase(url.substr(0, kScheme.size()), kScheme)) {
    return false;
  }
  std::string_view authority = url.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  return platform::EqualsNoCase(WithoutDefaultPort(authority), WithoutDefaultPort(host));
}

bool IsUrl(std::string_view text) { return text.find("://") != std::string_view::npos; }

}  // namespace

const char* CrossSiteReason(std::string_view headers, bool cut) {
  if (cut) return "headers too long to judge";
  std::string_view host;
  bool has_host = false;
  bool has_fetch_site = false;
  bool fetch_site_foreign = false;
  bool names_origin = false;  // an Origin or Referer header is there to judge
  ForEachHeader(headers, [&](std::string_view name, std::string_view value) {
    if (platform::EqualsNoCase(name, "Origin") || platform::EqualsNoCase(name, "Referer")) {
      names_origin = true;
    } else if (platform::EqualsNoCase(name, "Host") && !has_host) {
      host = value;
      has_host = true;
    } else if (platform::EqualsNoCase(name, "Sec-Fetch-Site")) {
      has_fetch_site = true;
      if (platform::EqualsNoCase(value, "cross-site") ||
          platform::EqualsNoCase(value, "same-site")) {
        fetch_site_foreign = true;
      }
    }
  });
  if (fetch_site_foreign) return "Sec-Fetch-Site";
  if (has_fetch_site || !names_origin) return nullptr;

  bool has_origin = false;
  bool origin_foreign = false;
  bool referer_foreign = false;
  ForEachHeader(headers, [&](std::string_view name, std::string_view value) {
    if (platform::EqualsNoCase(name, "Origin")) {
      has_origin = true;
      if (!SameOriginAsHost(value, host)) origin_foreign = true;
    } else if (platform::EqualsNoCase(name, "Referer")) {
      // A script may send any text here; only a page's address tells.
      if (IsUrl(value) && !SameOriginAsHost(value, host)) referer_foreign = true;
    }
  });
  if (origin_foreign) return "Origin";
  if (!has_origin && referer_foreign) return "Referer";
  return nullptr;
}
