// The remote-control web app: one self-contained HTML page (its stylesheet
// and script inline) built into the library from plugin/webapp/. It talks to
// the server only through the XML answers of the ordinary commands, on the
// origin it was loaded from.
#pragma once

#include <string_view>

// The page's bytes, without any HTTP headers. Static: valid for the life of
// the library, the same on every call.
std::string_view WebAppPage();
