// Which host names a request may give the player, so that a page whose own
// name an attacker has made lead to the player's address (DNS rebinding)
// cannot use the user's browser to drive it: to the browser such a page is
// of the player's origin, but its requests still name the attacker's host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of the first "Host" header line of headers (the request as
// received, names in any case), or none when there is no such line.
std::optional<std::string_view> HostHeaderValue(std::string_view headers);

// Whether a request whose Host header is host may be served: host names an
// IPv4 address (dotted), an IPv6 address in brackets, "localhost", the
// machine's own name own_name (also followed by ".local"), or a name in
// allowed, a list separated by commas or blanks. Names compare without
// regard to ASCII case and to one final dot; a port after the name (and
// after a name in allowed) is ignored. An empty host names nothing a
// browser would send and is served as a missing one is. A host that is no
// name and port at all (two colons outside brackets, a port that is not a
// number) names nothing allowed.
bool HostMayNameThePlayer(std::string_view host, std::string_view own_name,
                          std::string_view allowed);

// The machine's host name (gethostname), empty when it cannot be had.
// Thread: any.
std::string MachineHostName();
