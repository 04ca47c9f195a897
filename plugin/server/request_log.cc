#include "plugin/server/request_log.h"

#include "platform/file.h"
#include "platform/text.h"
#include "plugin/render/response_writer.h"

namespace {

constexpr std::string_view kPasswordMarker = "&password=";

// The action as the log shows it: up to its first line break, so nothing of
// the header lines gets in, and with every password value left out (the
// marker stays, so the record still shows that one was given).
void AppendLoggedAction(std::string& out, std::string_view action) {
  std::size_t line_end = action.find_first_of("\r\n");
  if (line_end != std::string_view::npos) action = action.substr(0, line_end);

  std::size_t i = 0;
  while (i < action.size()) {
    std::size_t marker = std::string_view::npos;
    for (std::size_t j = i; j + kPasswordMarker.size() <= action.size(); ++j) {
      if (platform::EqualsNoCase(action.substr(j, kPasswordMarker.size()), kPasswordMarker)) {
        marker = j;
        break;
      }
    }
    if (marker == std::string_view::npos) {
      out.append(action.substr(i));
      return;
    }
    std::size_t value = marker + kPasswordMarker.size();
    out.append(action.substr(i, value - i));
    std::size_t next = action.find('&', value);
    if (next == std::string_view::npos) return;
    i = next;
  }
}

}  // namespace

std::string FormatLogRecord(const platform::SystemTime& when, std::uint32_t peer_address,
                            std::string_view action) {
  std::string record;
  record.reserve(64 + action.size());
  record.append("Date: ");
  record.append(FormatHttpDate(when));
  record.append("\nUser: ");
  record.append(platform::AddressToDotted(peer_address));
  record.append("\nRequest: ");
  AppendLoggedAction(record, action);
  record.append("\n\n");
  return record;
}

void AppendLogRecord(const char* path, const platform::SystemTime& when,
                     std::uint32_t peer_address, std::string_view action) {
  // One append per record (open, write, close), so a failure between the
  // pieces of a record cannot leave half of it in the file.
  platform::AppendToFile(path, FormatLogRecord(when, peer_address, action));
}
