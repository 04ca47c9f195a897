// What a player is made with (host/player/player.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host/library/tag_cache.h"
#include "host/output/output.h"

namespace host {

struct PlayerOptions {
  // Where sound goes; null: a NullOutput keeping time on the loop's clock.
  std::unique_ptr<Output> output;
  // Seeds the shuffle order; 0: a random seed.
  std::uint32_t shuffle_seed = 0;
  // Reads one file's tags; empty: TagLib.
  TagCache::Reader tag_reader;
  // Reads tags only on workers of their own (see tag_read_ahead.h), ahead
  // for the files added and at once for a file asked about, so that no
  // question waits on a file. The tag reader must then be safe to call on
  // several threads at once.
  bool read_tags_ahead = false;
  // Expands the folders and playlist files added by WM_COPYDATA on a thread
  // of their own (see add_queue.h), their entries appended as they are
  // found. AddPath itself always expands at once.
  bool add_in_background = false;
  // Called when the main window gets WM_CLOSE; empty: nothing happens.
  std::function<void()> on_close;
};

}  // namespace host
