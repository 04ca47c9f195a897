#include "plugin/server/request_params.h"

#include <climits>
#include <cstddef>

#include "platform/text.h"
#include "sdk/player_client.h"

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
  const std::size_t length = text.size();
  // Markers longer together than the text find nothing, even a start marker
  // that is there: this is how every parameter has always been read.
  if (start.size() + end.size() > length) {
    return start.empty() ? std::string(text) : std::string();
  }
  const std::size_t p = platform::FindNoCase(text, start);
  if (p == std::string_view::npos) return std::string();
  const std::size_t from = p + start.size();
  const std::size_t q = platform::FindNoCase(text, end, from);
  if (q != std::string_view::npos) return std::string(text.substr(from, q - from));
  return std::string(text.substr(from));
}

int ReadNumber(std::string_view text) { return platform::ParseDecimal(text); }

bool IsValidPosition(HWND player, int position) {
  return position >= 0 && position < sdk::PlayerClient(player).ListLength();
}
