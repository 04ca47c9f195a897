// The remote-control web app: one self-contained HTML page (its stylesheet
// and script inline) built into the library from plugin/webapp/. It talks to
// the server only through the XML answers of the ordinary commands, on the
// origin it was loaded from.
#pragma once

#include <string_view>

// The page's bytes, without any HTTP headers. Static: valid for the life of
// the library, the same on every call.
std::string_view WebAppPage();

// The page's content security policy, the value of its
// Content-Security-Policy header: its one inline script and its one inline
// style allowed by their SHA-256 hashes (taken when the page is assembled,
// so an edit of either comes with its new hash), everything else only from
// the page's own origin (images also from data: addresses, as its icon is),
// and no framing by any page. Static, as the page.
std::string_view WebAppContentPolicy();

// The page gzip-compressed (at build time, at zlib's best level), for a
// client that takes gzip. Static, as the page.
std::string_view WebAppPageGzip();

// The page's entity tag, with its quotes: one for the plain page and another
// for the compressed form (gzip true). Both change with every change of the
// page's bytes. Static, as the page.
std::string_view WebAppEntityTag(bool gzip);
