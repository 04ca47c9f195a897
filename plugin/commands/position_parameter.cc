/*
 * Checks a required position in two steps, presence before range, so that an absent value gets its
 * own message and is not read as 0, which would name the first entry.
 */
#include "plugin/commands/position_parameter.h"

#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"

std::optional<int> ReadRequiredPosition(HttpRequest& request, ResponseWriter& writer, HWND player) {
  const std::string pos = ExtractBetween(request.szAction, "&pos=", "&");
  if (pos.empty()) {
    writer.SendMessagePage(kPositionMissingText);
    return std::nullopt;
  }
  const int position = ReadNumber(pos);
  if (!IsValidPosition(player, position)) {
    writer.SendMessagePage(kOutsidePlaylistText);
    return std::nullopt;
  }
  return position;
}
