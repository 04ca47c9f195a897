#include "plugin/server/cross_site.h"

#include <cstddef>

#include "platform/text.h"
#include "plugin/server/header_lines.h"

namespace {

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

bool CrossSiteLines::Add(std::string_view name, std::string_view value) {
  if (platform::EqualsNoCase(name, "Origin") || platform::EqualsNoCase(name, "Referer")) {
    namesOrigin = true;
    return true;
  }
  if (!platform::EqualsNoCase(name, "Sec-Fetch-Site")) return false;
  fetchSite = true;
  if (platform::EqualsNoCase(value, "cross-site") || platform::EqualsNoCase(value, "same-site")) {
    fetchSiteForeign = true;
  }
  return true;
}

const char* CrossSiteReason(std::string_view headers, bool cut) {
  if (cut) return "headers too long to judge";
  std::string_view host;
  bool has_host = false;
  CrossSiteLines lines;
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
    if (lines.Add(name, value)) return;
    if (!has_host && platform::EqualsNoCase(name, "Host")) {
      host = value;
      has_host = true;
    }
  });
  return CrossSiteReason(lines, host, headers, cut);
}

const char* CrossSiteReason(const CrossSiteLines& lines, std::string_view host,
                            std::string_view headers, bool cut) {
  if (cut) return "headers too long to judge";
  if (lines.fetchSiteForeign) return "Sec-Fetch-Site";
  if (lines.fetchSite || !lines.namesOrigin) return nullptr;

  bool has_origin = false;
  bool origin_foreign = false;
  bool referer_foreign = false;
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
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
