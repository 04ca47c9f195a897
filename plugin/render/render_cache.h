// What the pages keep from one answer to the next so that an answer costs
// only its own work. Not settings: nothing here is saved, and each piece
// checks for itself that what it keeps is still right.
//
// Thread: the player's; one instance lives in the plug-in's state.
#pragma once

#include <string>

#include "platform/file.h"
#include "plugin/render/stylesheet_cache.h"

struct RenderCache {
  StylesheetCache stylesheet;
  // The response file, kept open between answers, and its path.
  platform::OverwrittenFile responseFile;
  std::string responsePath;
  // The buffer pages are built in, kept with its capacity from one answer to
  // the next (see PageBuilder); empty while a page is being built.
  std::string answer;
};
