#include "plugin/commands/art_command.h"

#include <cstdio>
#include <string>

#include "plugin/commands/position_parameter.h"
#include "plugin/render/entity_tag.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

void ArtCommand::Execute(PluginState& state) {
  const std::optional<int> position = ReadRequiredPosition(request_, writer_, state.hwndWinamp);
  if (!position) return;
  const sdk::PlayerClient player(state.hwndWinamp);
  std::string bytes;
  // The bytes are copied only when the client's copy is not this one.
  sdk::EntryArt art = player.Art(*position);
  char tag[40];
  if (art.status == kArtReady) {
    std::snprintf(tag, sizeof tag, "\"art-%016llx\"", static_cast<unsigned long long>(art.stamp));
    if (!IfNoneMatchHas(request_.ifNoneMatch, tag)) art = player.Art(*position, &bytes);
  }
  switch (art.status) {
    case kArtReady:
      std::snprintf(tag, sizeof tag, "\"art-%016llx\"", static_cast<unsigned long long>(art.stamp));
      writer_.SendPicture(art.mime_type, tag, bytes);
      return;
    case kArtPending:
      if (request_.server != nullptr && request_.heldForMs < kArtWaitMs) {
        // Answered when the worker has it: the connection table serves the
        // request again, the thread serving everyone else meanwhile.
        request_.holdMs = kArtPollMs;
        return;
      }
      writer_.SendMessagePageWith(PageStatus::kUnavailable, kPictureNotReadText);
      return;
    case kArtNone: writer_.SendMessagePageWith(PageStatus::kNotFound, kNoPictureText); return;
    default: writer_.SendMessagePage(kOutsidePlaylistText); return;
  }
}
