#include "plugin/server/host_check.h"

#include <arpa/inet.h>
#include <limits.h>
#include <unistd.h>

#include "platform/text.h"
#include "plugin/server/header_lines.h"

namespace {

bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A name as compared: without one final dot ("localhost." is "localhost").
std::string_view WithoutFinalDot(std::string_view name) {
  if (name.ends_with('.')) name.remove_suffix(1);
  return name;
}

// The host part of a Host value (or of an entry of the allowed list): for
// "[v6]:port" the address between the brackets, with *bracketed set; for
// "name:port" the name. None when the value is no host and optional port.
std::optional<std::string_view> HostPart(std::string_view value, bool* bracketed) {
  *bracketed = false;
  std::string_view port;
  std::string_view host;
  if (value.starts_with('[')) {
    const std::size_t close = value.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = value.substr(1, close - 1);
    const std::string_view rest = value.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
    *bracketed = true;
  } else {
    const std::size_t colon = value.find(':');
    host = value.substr(0, colon);
    if (colon != std::string_view::npos) {
      port = value.substr(colon + 1);
      // A second colon: an IPv6 address without its brackets, or garbage.
      if (port.find(':') != std::string_view::npos) return std::nullopt;
    }
  }
  if (!IsAllDigits(port)) return std::nullopt;
  return host;
}

bool IsAddress(int family, std::string_view text) {
  // inet_pton wants a terminated text; an address is short.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
  const std::string terminated(text);
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(family, terminated.c_str(), address) == 1;
}

bool IsListSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// Whether name is one of the entries of allowed (ports in them ignored).
bool IsListed(std::string_view name, std::string_view allowed) {
  std::size_t at = 0;
  while (at < allowed.size()) {
    while (at < allowed.size() && IsListSeparator(allowed[at])) ++at;
    std::size_t end = at;
    while (end < allowed.size() && !IsListSeparator(allowed[end])) ++end;
    const std::string_view entry = allowed.substr(at, end - at);
    at = end;
    bool bracketed = false;
    const std::optional<std::string_view> host = HostPart(entry, &bracketed);
    if (host && !host->empty() && platform::EqualsNoCase(WithoutFinalDot(*host), name)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> HostHeaderValue(std::string_view headers) {
  std::optional<std::string_view> host;
  header_lines::ForEach(headers, [&](std::string_view name, std::string_view value) {
    if (!host && platform::EqualsNoCase(name, "Host")) host = value;
  });
  return host;
}

bool HostMayNameThePlayer(std::string_view host, std::string_view own_name,
                          std::string_view allowed) {
  if (host.empty()) return true;
  bool bracketed = false;
  const std::optional<std::string_view> part = HostPart(host, &bracketed);
  if (!part || part->empty()) return false;
  if (bracketed) return IsAddress(AF_INET6, *part);
  const std::string_view name = WithoutFinalDot(*part);
  if (IsAddress(AF_INET, name) || platform::EqualsNoCase(name, "localhost")) return true;
  own_name = WithoutFinalDot(own_name);
  if (!own_name.empty()) {
    if (platform::EqualsNoCase(name, own_name)) return true;
    constexpr std::string_view kLocal = ".local";
    if (name.size() == own_name.size() + kLocal.size() &&
        platform::EqualsNoCase(name.substr(0, own_name.size()), own_name) &&
        platform::EqualsNoCase(name.substr(own_name.size()), kLocal)) {
      return true;
    }
  }
  return IsListed(name, allowed);
}

std::string MachineHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return std::string(name);
}
