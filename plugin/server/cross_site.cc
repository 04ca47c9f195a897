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

const char* CrossSiteReason(std::string_view headers, bool cut) {
  if (cut) return "headers too long to judge";
  std::string_view host;
  bool has_host = false;
  bool has_fetch_site = false;
  bool fetch_site_foreign = false;
  bool names_origin = false;  // an Origin or Referer header is there to judge
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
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
