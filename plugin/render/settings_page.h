// The settings page: in HTML a form showing every web-editable setting with
// its current value, which submits back to the settings command under the
// names that command reads; in XML a settings element with the same values.
// The user name and the password are in neither.
#pragma once

#include <string_view>

#include "plugin/render/page_builder.h"

// Headers and the whole page. The form's action is "http://" followed by
// host, the request's Host value.
//
// Values written into HTML attributes (the three texts and the Host value)
// are escaped for the attribute, so neither a path nor a Host header can add
// markup to the page; a browser submits them unescaped. A response or time
// format other than 0 or 1 (only a hand-edited settings file holds one) shows
// its select with the default 0 first, so the next submit stores a valid
// value; the XML document gives the stored number as it is.
void BuildSettingsPage(PageBuilder& page, std::string_view host);
