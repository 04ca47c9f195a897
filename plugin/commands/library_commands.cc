/*
 * Answers requests about the player's music library: each command reads its parameters from the
 * action text, asks the player through a client made for that request, and sends one page. The
 * listing commands share the reading of offset and limit and a helper that turns an absent result
 * into the no-library page. The adding command changes state, so it checks its parameters first
 * and touches the song queue only after the player reports success.
 */
#include "plugin/commands/library_commands.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text.h"
#include "plugin/render/response_writer.h"
#include "plugin/render/song_fields.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

// Cuts the value out before decoding it, so an encoded "&" stays part of the text:
// "&q=R%26B&limit=5" gives "R&B". Decoding first would end the value at that "&".
std::string TextParameter(const HttpRequest& request, std::string_view marker) {
  return DecodeQueryValue(ExtractBetween(request.szAction, marker, "&"));
}

struct RowWindow {
  std::int64_t offset;
  std::int64_t limit;
};

RowWindow ReadWindow(const HttpRequest& request) {
  return {ReadNumber(ExtractBetween(request.szAction, "&offset=", "&")),
          ReadNumber(ExtractBetween(request.szAction, "&limit=", "&"))};
}

// A library id: decimal digits alone, above 0.
std::optional<std::int64_t> ReadLibraryId(std::string_view text) {
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The conversion stops at the first character that is no digit, so "12x" yields 12 with end
  // before the "x" and is refused here. A number too large for 64 bits is refused through error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || id <= 0 ||
      text.front() == '-') {
    return std::nullopt;
  }
  return id;
}

// An absent value means no library answered; a page without rows is still a value and goes out as
// a library page.
void Answer(ResponseWriter& writer, LibraryPageKind kind,
            const std::optional<sdk::LibraryPage>& rows) {
  if (!rows) {
    writer.SendMessagePage(kNoLibraryText);
    return;
  }
  writer.SendLibraryPage(kind, *rows);
}

}  // namespace

void SearchCommand::Execute(PluginState& state) {
  const std::string typed = TextParameter(request_, "&q=");
  // Tested after decoding, on the text the library would be asked for.
  if (typed.empty()) {
    writer_.SendMessagePage(kQueryMissingText);
    return;
  }
  const RowWindow window = ReadWindow(request_);
  Answer(writer_, LibraryPageKind::kSearch,
         sdk::PlayerClient(state.hwndWinamp).LibrarySearch(typed, window.offset, window.limit));
}

void BrowseCommand::Execute(PluginState& state) {
  const std::string kind = ExtractBetween(request_.szAction, "&kind=", "&");
  const RowWindow window = ReadWindow(request_);
  const sdk::PlayerClient player(state.hwndWinamp);
  if (platform::EqualsNoCase(kind, "artists")) {
    Answer(writer_, LibraryPageKind::kArtists, player.LibraryArtists(window.offset, window.limit));
  } else if (platform::EqualsNoCase(kind, "albums")) {
    Answer(writer_, LibraryPageKind::kAlbums,
           player.LibraryAlbums(TextParameter(request_, "&artist="), window.offset, window.limit));
  } else if (platform::EqualsNoCase(kind, "tracks")) {
    Answer(writer_, LibraryPageKind::kTracks,
           player.LibraryTracks(TextParameter(request_, "&artist="),
                                TextParameter(request_, "&album="), window.offset, window.limit));
  } else {
    writer_.SendMessagePage(kKindInvalidText);
  }
}

void AddCommand::Execute(PluginState& state) {
  const std::optional<std::int64_t> id =
      ReadLibraryId(ExtractBetween(request_.szAction, "&id=", "&"));
  if (!id) {
    writer_.SendMessagePage(kLibraryIdInvalidText);
    return;
  }
  const std::string to = ExtractBetween(request_.szAction, "&to=", "&");
  const bool queue = platform::EqualsNoCase(to, "queue");
  // Checked before anything is added: a refused request changes nothing.
  if (!to.empty() && !queue) {
    writer_.SendMessagePage(kToInvalidText);
    return;
  }
  const sdk::LibraryAdd added = sdk::PlayerClient(state.hwndWinamp).AddFromLibrary(*id);
  // The position is used only in the answered case; the other results send a message and leave the
  // song queue alone.
  switch (added.result) {
    case IPC_LIBRARY_ANSWERED:
      if (queue) state.lists.songQueue.Enqueue(added.position);
      writer_.SendIndexedSongPage(added.position);
      return;
    case IPC_LIBRARY_UNKNOWN_ID: writer_.SendMessagePage(kLibraryIdUnknownText); return;
    case IPC_LIBRARY_PLAYLIST_FULL: writer_.SendMessagePage(kPlaylistFullText); return;
    // Any result not named above is answered as a missing library.
    default: writer_.SendMessagePage(kNoLibraryText); return;
  }
}
