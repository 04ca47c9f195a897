/*
 * Carries out six requests that change or show the song queue and the block list held in the
 * shared plug-in state. A change reads its parameter from the request, touches the list only if
 * that succeeds, and then sends a page. The queue stores playlist positions, whereas the block
 * list stores file names, so the block commands first ask the player for the name at a position.
 */
#include "plugin/commands/queue_commands.h"

#include "plugin/commands/position_parameter.h"

#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

constexpr const char* kIdMissing = "ID Parameter Missing or Invalid";
constexpr const char* kQueueRemoved = "Song removed from Song Queue";
constexpr const char* kQueueNotFound = "Song ID was not in Song Queue";
constexpr const char* kAlreadyBlocked = "Song Already in Block List";
constexpr const char* kBlockRemoved = "Song removed from Block List";
constexpr const char* kBlockNotFound = "Song was not in Block List";

}  // namespace

void QueueCommand::Execute(PluginState& state) {
  const std::optional<int> position = ReadRequiredPosition(request_, writer_, state.hwndWinamp);
  // The helper has already answered with the reason, so a page sent here would be a second answer.
  if (!position) return;
  state.lists.songQueue.Enqueue(*position);
  writer_.SendIndexedSongPage(*position);
}

void ShowQueueCommand::Execute(PluginState&) {
  writer_.SendSpecialResponsePage(SpecialListKind::kQueue);
}

void RemoveQueueCommand::Execute(PluginState& state) {
  const std::string id = ExtractBetween(request_.szAction, "&id=", "&");
  if (id.empty()) {
    writer_.SendMessagePage(kIdMissing);
    return;
  }
  // Text that is no number reads as 0: id=abc takes out a queued 0, and is not found in a queue
  // holding just 4.
  bool removed = state.lists.songQueue.Remove(ReadNumber(id));
  writer_.SendMessagePage(removed ? kQueueRemoved : kQueueNotFound);
}

void BlockCommand::Execute(PluginState& state) {
  const std::optional<int> position = ReadRequiredPosition(request_, writer_, state.hwndWinamp);
  if (!position) return;
  const char* name = sdk::PlayerClient(state.hwndWinamp).FileName(*position);
  // A valid position always has a file; should the player give none, there
  // is nothing to block at that position.
  if (name == nullptr) {
    writer_.SendMessagePage(kOutsidePlaylistText);
    return;
  }
  if (state.lists.blockList.Contains(name)) {
    writer_.SendMessagePage(kAlreadyBlocked);
    return;
  }
  state.lists.blockList.Add(name);
  writer_.SendIndexedSongPage(*position);
}

void ShowBlockCommand::Execute(PluginState&) {
  writer_.SendSpecialResponsePage(SpecialListKind::kBlock);
}

void RemoveBlockCommand::Execute(PluginState& state) {
  const std::string id = ExtractBetween(request_.szAction, "&id=", "&");
  if (id.empty()) {
    writer_.SendMessagePage(kIdMissing);
    return;
  }
  const char* name = sdk::PlayerClient(state.hwndWinamp).FileName(ReadNumber(id));
  // The null test must come first: a position without a file never reaches Remove and gets the
  // not-found answer.
  bool removed = name != nullptr && state.lists.blockList.Remove(name);
  writer_.SendMessagePage(removed ? kBlockRemoved : kBlockNotFound);
}
