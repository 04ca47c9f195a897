// What the pages keep from one answer to the next so that an answer costs
// only its own work. Not settings: nothing here is saved, and each piece
// checks for itself that what it keeps is still right.
//
// Thread: the player's; one instance lives in the server's state (ServerState).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/types.h"
#include "plugin/render/diagnostics.h"
#include "plugin/render/response_file_copy.h"
#include "plugin/render/stylesheet_cache.h"
#include "sdk/player_operations.h"

struct RenderCache {
  StylesheetCache stylesheet;
  // The diagnostics block's text for the last state shown.
  DiagnosticsText diagnostics;
  // The response file's copy of the last answer, and its path.
  ResponseFileCopy responseCopy;
  std::string responsePath;
  // The buffer pages are built in, kept with its capacity from one answer to
  // the next (see PageBuilder); empty while a page is being built, and while
  // a connection sends from it (ResponseSink::DeliverBuffer), which gives it
  // back here.
  std::shared_ptr<std::string> answer = std::make_shared<std::string>();
  // The buffer a compressed answer is built in, kept as answer is.
  std::string gzipAnswer;
  // The records the song pages have the player fill (EntryFieldsBatch),
  // kept so that they are made and zeroed once.
  std::vector<entryFieldsRecord> entryRecords;
  // The Date text of the last answer and the second (UnixSecondsNow) it was
  // made from: the answers of one second share it.
  std::int64_t dateSecond = 0;
  std::string dateText;
};
