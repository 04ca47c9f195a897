// The date of HTTP headers and of the request log, in its one fixed form.
#pragma once

#include <string>

#include "platform/clock.h"

// "Sun, 01 Jan 2006 00:00:00 GMT".
std::string FormatHttpDate(const platform::SystemTime& time);
