// The library commands: search, browse and add. They ask the player's
// library through the sdk (IPC_LIBRARY_...), which answers at once within
// its budget of a few milliseconds. A player without a library answers
// "Music Library Not Available".
//
// Their text parameters (q, artist, album) are form-decoded, "%" and two hex
// digits as a byte and "+" as a space, since a browser sends UTF-8 so; the
// other commands keep their own rules. "&offset=" and "&limit=" are read as
// the playlist command reads them: absent is 0, a limit of 0 (or below)
// means the most one page gives (kLibraryMaxRows).
#pragma once

#include "plugin/server/command_handler.h"

constexpr const char* kNoLibraryText = "Music Library Not Available";
constexpr const char* kQueryMissingText = "Query Parameter Missing or Invalid";
constexpr const char* kKindInvalidText = "Kind Parameter Missing or Invalid";
constexpr const char* kLibraryIdInvalidText = "ID Parameter Missing or Invalid";
constexpr const char* kLibraryIdUnknownText = "Song ID was not in Library";
constexpr const char* kToInvalidText = "Invalid To Parameter";
constexpr const char* kPlaylistFullText = "Playlist Full, Song Not Added";

// search &q=TEXT [&offset=][&limit=]: the tracks matching TEXT (words, the
// last one a prefix, accents and case ignored), best first, with the total.
class SearchCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// browse &kind=artists|albums|tracks [&artist=][&album=] [&offset=][&limit=]:
// every artist; the albums of an artist; the tracks of an album of an
// artist. An absent artist or album is the empty one, under which the
// library lists the tracks that have none.
class BrowseCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};

// add &id=N [&to=queue]: appends the library's track N to the playlist and,
// with &to=queue, puts its new position on the song queue; answers the
// indexed-song page of that position.
class AddCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};
