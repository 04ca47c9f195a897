#include "host/player/entry_fields.h"

#include "host/player/file_info.h"

namespace host {
namespace {

// The operation's texts in its order, as the single question names them.
constexpr TagField kTextFields[ENTRY_TEXT_COUNT] = {
    TagField::kArtist, TagField::kTitle,   TagField::kAlbum, TagField::kTrack,
    TagField::kYear,   TagField::kComment, TagField::kGenre,
};

}  // namespace

LRESULT AnswerEntryFields(PlayerCore& core, entryFieldsBlock& block) {
  block.filled = 0;
  if (block.records == nullptr || block.first < 0 || block.count <= 0) return 1;
  const unsigned texts = block.fields & (ENTRY_FIELD_LENGTH - 1);
  const bool length = (block.fields & ENTRY_FIELD_LENGTH) != 0;
  // The texts asked for, listed once for the whole run rather than looked
  // for among all seven for every entry (bench/run.sh, "playlist 10,000,
  // XML": 40 of the 833 instructions per song under callgrind).
  unsigned wanted[ENTRY_TEXT_COUNT];
  unsigned wanted_count = 0;
  for (unsigned i = 0; i < ENTRY_TEXT_COUNT; ++i) {
    if ((texts & (1u << i)) != 0) wanted[wanted_count++] = i;
  }
  int filled = 0;
  for (; filled < block.count; ++filled) {
    entryFieldsRecord& record = block.records[filled];
    const char* file = core.FileName(static_cast<std::size_t>(block.first) + filled);
    if (file == nullptr) break;
    record.filename = file;
    if (texts == 0 && !length) continue;
    // Right after FileName: answered from the entry's own cache slot.
    const TrackInfo& track = core.TrackOf(file);
    for (unsigned w = 0; w < wanted_count; ++w) {
      const unsigned i = wanted[w];
      WriteTagField(track, kTextFields[i], record.text[i], kEntryTextCapacity);
    }
    if (length) record.length = LengthSeconds(track);
  }
  block.filled = filled;
  return 1;
}

}  // namespace host
