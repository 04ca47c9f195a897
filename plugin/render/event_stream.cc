/*
 * Wraps the status XML as one event; the two newlines end the data line, then the event.
 */
#include "plugin/render/event_stream.h"

std::string StatusEvent(const NowPlaying& now) {
  std::string event = "event: status\ndata: ";
  AppendStatusXml(event, now);
  event.append("\n\n");
  return event;
}
