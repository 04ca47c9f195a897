#include "plugin/server/request_log.h"

#include "platform/file.h"
#include "platform/text.h"
#include "plugin/render/http_date.h"
#include "plugin/settings/web_paths.h"

namespace {

constexpr std::string_view kPasswordMarker = "&password=";

// The length of the well-formed UTF-8 character of two or more bytes that
// starts at text[at], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  const auto follows = [&](std::size_t i, unsigned low, unsigned high) {
    return byte(i) >= low && byte(i) <= high;
  };
  const unsigned lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return follows(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

void AppendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.append("\\x");
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0xF]);
}

// Appends text with each control byte but tab written as \xNN, so that a
// request cannot put a vertical tab, a form feed, an escape sequence or a
// next-line control into the file, where a reader's terminal or tool would
// act on it: the C0 controls and DEL, the C1 controls as UTF-8 (U+0080 to
// U+009F) and as single bytes (a byte 0x80 to 0x9F that belongs to no UTF-8
// character, which 8-bit text takes as a C1 control). Every other byte stays.
void AppendWithoutControls(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
        AppendHexByte(out, byte);
      } else {
        out.push_back(static_cast<char>(byte));
      }
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      if (byte <= 0x9F) {
        AppendHexByte(out, byte);
      } else {
        out.push_back(static_cast<char>(byte));
      }
      ++i;
      continue;
    }
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    for (std::size_t k = 0; k < length; ++k) {
      if (c1) {
        AppendHexByte(out, static_cast<unsigned char>(text[i + k]));
      } else {
        out.push_back(text[i + k]);
      }
    }
    i += length;
  }
}

// The action as the log shows it: up to its first line break, so nothing of
// the header lines gets in, with every password value left out (the marker
// stays, so the record still shows that one was given), and its other
// control bytes written out.
void AppendLoggedAction(std::string& out, std::string_view action) {
  std::size_t line_end = action.find_first_of("\r\n");
  if (line_end != std::string_view::npos) action = action.substr(0, line_end);

  std::size_t i = 0;
  while (i < action.size()) {
    const std::size_t marker = platform::FindNoCase(action, kPasswordMarker, i);
    if (marker == std::string_view::npos) {
      AppendWithoutControls(out, action.substr(i));
      return;
    }
    std::size_t value = marker + kPasswordMarker.size();
    AppendWithoutControls(out, action.substr(i, value - i));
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

void AppendLogRecord(const char* path, std::string_view confined_to,
                     const platform::SystemTime& when, std::uint32_t peer_address,
                     std::string_view action) {
  // One append per record (open, write, close), so a failure between the
  // pieces of a record cannot leave half of it in the file.
  const std::string record = FormatLogRecord(when, peer_address, action);
  if (confined_to.empty()) {
    platform::AppendToFile(path, record);
    return;
  }
  // The name of the file opened, not of the path: checked first, a link
  // could be swapped in between the check and the open.
  const std::string folder(confined_to);
  platform::AppendToAcceptedFile(path, record, [&folder](const std::string& opened) {
    return WebPathNamesKind(opened, folder, kLogSuffixes);
  });
}
