#include "plugin/server/request_params.h"

#include <climits>
#include <cstddef>

#include "platform/text.h"
#include "plugin/player/player_interface.h"

namespace {

bool MatchesAt(std::string_view text, std::size_t at, std::string_view marker) {
  return platform::EqualsNoCase(text.substr(at, marker.size()), marker);
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
  const std::size_t length = text.size();
  // Markers longer together than the text find nothing, even a start marker
  // that is there: this is how every parameter has always been read.
  if (start.size() + end.size() > length) {
    return start.empty() ? std::string(text) : std::string();
  }
  std::size_t p = 0;
  if (!start.empty()) {
    while (p + start.size() <= length && !MatchesAt(text, p, start)) ++p;
    if (p + start.size() > length) return std::string();
  }
  const std::size_t from = p + start.size();
  for (std::size_t q = from; q + end.size() <= length; ++q) {
    if (MatchesAt(text, q, end)) return std::string(text.substr(from, q - from));
  }
  return std::string(text.substr(from));
}

int ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Gathered as a negative number, whose range reaches INT_MIN.
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 - (text[i] - '0');
    if (value < INT_MIN) {
      value = INT_MIN;
      break;
    }
  }
  if (!negative) return value < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-value);
  return static_cast<int>(value);
}

bool IsValidPosition(HWND player, int position) {
  return position >= 0 && position < PlayerListLength(player);
}
