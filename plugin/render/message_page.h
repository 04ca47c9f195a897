// The page that carries one sentence (a confirmation or the reason nothing
// was done), and the 401 page that asks for or rejects credentials.
#pragma once

#include <string_view>

#include "plugin/render/page_builder.h"

constexpr const char* kAuthFailureText = "Username and/or Password not accepted.";

// Headers and the whole page. With kOk: status 200 and the title
// "Quelvar: Message"; with kAuthFailure: status 401 with the Basic challenge
// for realm "Quelvar" and the title "Quelvar: Authentication". The text is an
// outside text as far as the page knows (kNotFound and kUnavailable: the
// message page with their status lines; the app shows a placeholder). The
// text is an outside text as far as the page knows (a caller may format a value into
// it), so HTML gets it escaped for element content and XML for XML.
void BuildMessagePage(PageBuilder& page, PageStatus status, std::string_view text);
