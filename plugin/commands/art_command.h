// art&pos=N: the picture of playlist entry N (sdk's IPC_GET_ART: embedded
// in the file, else a cover image beside it), with its real type, an
// entity tag made of its stamp and "no-cache", so a second view costs a
// 304. No picture: a 404 message page ("This Song Has No Picture") in the
// request's format, which the app shows a placeholder for. A missing or
// invalid pos, or one outside the playlist: the usual refusals.
//
// The player reads pictures on a worker; one not read yet holds the
// request in the connection table (HttpRequest::holdMs), which serves it
// again every kArtPollMs until it is read, for at most kArtWaitMs; past
// that the answer is a 503 message page ("The Picture Is Still Being
// Read") with Retry-After.
#pragma once

#include <cstdint>

#include "plugin/server/command_handler.h"

inline constexpr const char* kNoPictureText = "This Song Has No Picture";
inline constexpr const char* kPictureNotReadText = "The Picture Is Still Being Read";

class ArtCommand : public CommandHandler {
 public:
  // A picture is read in a few milliseconds from a warm disk; a cold one or
  // a large folder takes longer, and a person waits about a second or two
  // before taking the placeholder for the answer.
  static constexpr std::int64_t kArtPollMs = 10;
  static constexpr std::int64_t kArtWaitMs = 2000;

  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;
};
