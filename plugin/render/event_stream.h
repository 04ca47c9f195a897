// The events of the events command's stream (text/event-stream): each is
// "event: status", one "data:" line with the status XML on one line
// (status_page.h: "<status>...</status>", the same elements as the status
// answer, without its declaration, diagnostics or line breaks), and an
// empty line. A client (a browser's EventSource) gets one event at the
// stream's start and one whenever the state changes.
#pragma once

#include <string>
#include <string_view>

#include "plugin/render/status_page.h"

inline constexpr std::string_view kEventStreamType = "Content-Type: text/event-stream\n";
// The stream's first line: a client whose stream broke tries again after
// two seconds (EventSource's default is three).
inline constexpr std::string_view kEventStreamRetry = "retry: 2000\n\n";

// The whole event for now, ended by its empty line.
std::string StatusEvent(const NowPlaying& now);
