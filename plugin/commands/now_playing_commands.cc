/*
 * Answers requests to seek in the current song, show the player's status, and move an entry in the
 * playlist or the song queue. Seek and move read their parameters from the request text and turn
 * each failure into its own message. The queue refers to playlist positions, so a playlist move
 * must be passed on to it.
 */
#include "plugin/commands/now_playing_commands.h"

#include <optional>
#include <string>

#include "platform/text.h"
#include "plugin/commands/position_parameter.h"
#include "plugin/commands/seek_time.h"
#include "plugin/render/response_writer.h"
#include "plugin/render/status_page.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

constexpr const char* kTimeInvalid = "Time Parameter Missing or Invalid";
constexpr const char* kNothingPlaying = "No Song Is Playing";
constexpr const char* kCannotSeek = "The Playing Stream Cannot Seek";
constexpr const char* kOutsideSong = "Seek Time Is Outside of the Song";
constexpr const char* kMoveParametersInvalid = "From and/or To Parameters Missing or Invalid";
constexpr const char* kOutsideQueue = "Queue Position Outside of Song Queue Range";
constexpr const char* kInvalidList = "Invalid List Parameter";

// No space is put before where, so the caller supplies it, as in "Song id 2 moved to 5 in
// playlist".
std::string MovedText(const char* what, int from, int to, const char* where) {
  return std::string(what) + " " + std::to_string(from) + " moved to " + std::to_string(to) + where;
}

}  // namespace

void SeekCommand::Execute(PluginState& state) {
  const std::optional<std::int64_t> ms =
      ReadSeekTimeMs(ExtractBetween(request_.szAction, "&time=", "&"));
  if (!ms) {
    writer_.SendMessagePage(kTimeInvalid);
    return;
  }
  // Each result returns after its page. There is no default, so a value added to SeekResult needs
  // a case here or the request gets no page.
  switch (sdk::PlayerClient(state.hwndWinamp).SeekWithin(*ms)) {
    case sdk::SeekResult::kDone: writer_.SendCurrentSongPage(); return;
    case sdk::SeekResult::kOutsideTrack: writer_.SendMessagePage(kOutsideSong); return;
    case sdk::SeekResult::kStopped: writer_.SendMessagePage(kNothingPlaying); return;
    case sdk::SeekResult::kNotSeekable: writer_.SendMessagePage(kCannotSeek); return;
  }
}

void StatusCommand::Execute(PluginState& state) { writer_.SendStatusPage(ReadNowPlaying(state)); }

void MoveCommand::Execute(PluginState& state) {
  const std::string from_text = ExtractBetween(request_.szAction, "&from=", "&");
  const std::string to_text = ExtractBetween(request_.szAction, "&to=", "&");
  const std::string list = ExtractBetween(request_.szAction, "&list=", "&");
  // Tested as text, because 0 is a valid position and must stay distinct from a missing one.
  if (from_text.empty() || to_text.empty()) {
    writer_.SendMessagePage(kMoveParametersInvalid);
    return;
  }
  const int from = ReadNumber(from_text);
  const int to = ReadNumber(to_text);
  // Here from and to are places in the queue, not playlist positions, and Move does the range
  // check itself.
  if (platform::EqualsNoCase(list, "queue")) {
    if (!state.lists.songQueue.Move(from, to)) {
      writer_.SendMessagePage(kOutsideQueue);
      return;
    }
    writer_.SendMessagePage(MovedText("Song Queue entry", from, to, ""));
    return;
  }
  // Without a list parameter the playlist is meant; an unknown name is refused.
  if (!list.empty() && !platform::EqualsNoCase(list, "playlist")) {
    writer_.SendMessagePage(kInvalidList);
    return;
  }
  // The order matters: the player is asked to move only after both positions have passed, and its
  // own refusal gets the same message.
  if (!IsValidPosition(state.hwndWinamp, from) || !IsValidPosition(state.hwndWinamp, to) ||
      !sdk::PlayerClient(state.hwndWinamp).Move(from, to)) {
    writer_.SendMessagePage(kOutsidePlaylistText);
    return;
  }
  // Done only after the player has moved the entry; otherwise the queue would follow a move that
  // never happened and point at other songs.
  state.lists.songQueue.FollowMove(from, to);
  writer_.SendMessagePage(MovedText("Song id", from, to, " in playlist"));
}
