#include "plugin/render/song_pages.h"

#include <algorithm>
#include <optional>

#include "plugin/render/entry_fields_batch.h"
#include "plugin/render/field_writer.h"
#include "plugin/render/render_cache.h"
#include "plugin/render/response_writer.h"
#include "plugin/settings/plugin_state.h"
#include "sdk/player_client.h"

namespace {

constexpr int kBlockListPosition = -1;

// Headers, the frame and the header row around the songs that
// write_songs(SongWriter&) writes.
template <class WriteSongs>
void BuildSongPage(PageBuilder& page, const char* title, WriteSongs&& write_songs) {
  page.AppendHeaders(PageStatus::kOk);
  SongWriter songs(page);
  if (page.is_html()) {
    page.AppendHtmlHead(title);
    page.Append("<body>\n\t<table id=\"song_table\">\n");
    WriteSongHeaderRow(page);
    write_songs(songs);
    page.Append("\t</table>\n");
    page.AppendHtmlEnd();
  } else {
    page.AppendXmlStart(true);
    write_songs(songs);
    page.AppendXmlEnd(true, std::nullopt);
  }
}

// The songs of the pages that list entries (the playlist, the queue): from
// the player's records a run at a time when it answers IPC_GET_ENTRY_FIELDS
// (EntryFieldsBatch), else by the questions of each song.
class EntrySongs {
 public:
  EntrySongs(PageBuilder& page, SongWriter& songs)
      : songs_(songs), batch_(page.player(), songs.entry_fields(), page.cache().entryRecords) {}

  // The song of entry position; nothing outside the playlist.
  void Write(int position) {
    if (!batch_.supported(position)) {
      songs_.Write(position, songs_.FileName(position));
      return;
    }
    if (const entryFieldsRecord* record = batch_.At(position)) songs_.Write(position, *record);
  }

 private:
  SongWriter& songs_;
  EntryFieldsBatch batch_;
};

// Room for the rest of a long list, reserved once the first songs show what
// a song takes, so that the page does not grow by doubling: every doubling
// holds the old buffer and the new at once, and copies the page so far
// (bench/run.sh, "100,000 entries": 51 MB above the player's rest without
// it while answering the 18 MB page, the page's 18 MB with it). An eighth
// more than the first songs' size, for longer names further on; were it
// short, the page grows as ever. At most a page the builder would keep is
// reserved: first songs far longer than the rest must not make a page ask
// for gigabytes it will never fill.
class ListRoom {
 public:
  static constexpr long long kSongsToMeasure = 64;

  explicit ListRoom(PageBuilder& page) : page_(page), start_(page.body_size()) {}

  // Called after each song written, with the songs still to come.
  void Written(long long songs_left) {
    if (++written_ != kSongsToMeasure || songs_left <= 0) return;
    const std::size_t per_song = (page_.body_size() - start_) / kSongsToMeasure;
    const auto songs = static_cast<std::size_t>(songs_left);
    const std::size_t estimate = songs * (per_song + per_song / 8) + kEndRoom;
    page_.Reserve(std::min(estimate, PageBuilder::kMaxKeptCapacity));
  }

 private:
  // The list's end: the diagnostics and the closing tags.
  static constexpr std::size_t kEndRoom = 4096;

  PageBuilder& page_;
  std::size_t start_;
  long long written_ = 0;
};

}  // namespace

void BuildCurrentSongPage(PageBuilder& page) {
  // Asked before anything is written, so the page shows the song that was
  // current when the request was answered. One song: its questions cost
  // nothing a run of records would save.
  const sdk::PlayerClient player(page.player());
  int position = player.ListPosition();
  const char* file = player.FileName(position);
  BuildSongPage(page, "Quelvar: Current Song in Winamp",
                [&](SongWriter& songs) { songs.Write(position, file); });
}

void BuildIndexedSongPage(PageBuilder& page, int position) {
  const char* file = sdk::PlayerClient(page.player()).FileName(position);
  BuildSongPage(page, "Quelvar: Indexed Song",
                [&](SongWriter& songs) { songs.Write(position, file); });
}

void BuildPlaylistPage(PageBuilder& page, int offset, int limit) {
  BuildSongPage(page, "Quelvar: Playlist", [&](SongWriter& songs) {
    EntrySongs entries(page, songs);
    ListRoom room(page);
    long long length = sdk::PlayerClient(page.player()).ListLength();
    long long wanted = limit == 0 ? length : limit;
    long long position = offset;
    long long count = 0;
    while (position < length && count < wanted) {
      if (position < 0) {
        // Positions below 0 have no file and give no song, but they count
        // toward the limit. Step over them at once rather than asking the
        // player about each: a request with a far negative offset must not
        // keep the player's thread busy.
        long long skip = std::min(-position, wanted - count);
        position += skip;
        count += skip;
        continue;
      }
      entries.Write(static_cast<int>(position));
      ++position;
      ++count;
      room.Written(std::min(length - position, wanted - count));
    }
  });
}

void BuildSpecialResponsePage(PageBuilder& page, SpecialListKind kind) {
  BuildSongPage(page, "Quelvar: Special Response", [&](SongWriter& songs) {
    const PluginState& owner = page.owner();
    if (kind == SpecialListKind::kBlock) {
      for (const std::string& name : owner.lists.blockList)
        songs.Write(kBlockListPosition, name.c_str());
    } else if (kind == SpecialListKind::kQueue) {
      EntrySongs entries(page, songs);
      for (int position : owner.lists.songQueue) entries.Write(position);
    }
  });
}
