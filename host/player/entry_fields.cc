#include "host/player/entry_fields.h"

#include <cstring>
#include <string>
#include <string_view>

#include "host/player/file_info.h"

namespace host {
namespace {

// The operation's texts in its order, as the single question names them.
constexpr TagField kTextFields[ENTRY_TEXT_COUNT] = {
    TagField::kArtist, TagField::kTitle,   TagField::kAlbum, TagField::kTrack,
    TagField::kYear,   TagField::kComment, TagField::kGenre,
};

// The texts that are tags as they stand, as members of TrackInfo; null for
// the numbers (track, year), which are formatted.
constexpr std::string TrackInfo::*kTextMembers[ENTRY_TEXT_COUNT] = {
    &TrackInfo::artist,  &TrackInfo::title, &TrackInfo::album, nullptr, nullptr,
    &TrackInfo::comment, &TrackInfo::genre,
};

constexpr std::size_t kShortText = 16;

// How many entries ahead the tags are fetched into the processor's cache
// while the run is answered: bench/run.sh, "100,000 entries", where the
// tags of 100,000 files no longer fit in it and each entry waited for its
// own; that page went from 79 to about 92 answers a second (13.3x the
// 10,000-entry page's cost to about 11x), for 29 more instructions per
// song on the 10,000-entry page (648 to 677).
constexpr std::size_t kPrefetchAhead = 16;

// CopyTerminated into a record's text, a text of at most kShortText bytes (a
// typical tag) copied inline in two overlapping moves rather than by a call
// of memcpy: bench/run.sh, "playlist 10,000, XML", 677 instructions per
// song under callgrind against 714 with the call. Such a text fits whole,
// so nothing is cut.
void CopyIntoRecord(char (&text)[kEntryTextCapacity], std::string_view value) {
  const std::size_t n = value.size();
  const char* from = value.data();
  if (n > kShortText) {
    CopyTerminated(text, kEntryTextCapacity, value);
    return;
  }
  if (n >= 8) {
    std::memcpy(text, from, 8);
    std::memcpy(text + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(text, from, 4);
    std::memcpy(text + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) text[i] = from[i];
  }
  text[n] = '\0';
}

}  // namespace

LRESULT AnswerEntryFields(PlayerCore& core, entryFieldsBlock& block) {
  block.filled = 0;
  if (block.records == nullptr || block.first < 0 || block.count <= 0) return 1;
  const unsigned texts = block.fields & (ENTRY_FIELD_LENGTH - 1);
  const bool length = (block.fields & ENTRY_FIELD_LENGTH) != 0;
  // The texts asked for, listed once for the whole run rather than looked
  // for among all seven for every entry (bench/run.sh, "playlist 10,000,
  // XML": 677 instructions per song under callgrind against 694).
  unsigned wanted[ENTRY_TEXT_COUNT];
  unsigned wanted_count = 0;
  for (unsigned i = 0; i < ENTRY_TEXT_COUNT; ++i) {
    if ((texts & (1u << i)) != 0) wanted[wanted_count++] = i;
  }
  int filled = 0;
  const bool tags = texts != 0 || length;
  core.ForEachEntry(static_cast<std::size_t>(block.first), static_cast<std::size_t>(block.count),
                    kPrefetchAhead, tags, [&](const char* file, const TrackInfo* track) {
                      entryFieldsRecord& record = block.records[filled++];
                      record.filename = file;
                      if (track == nullptr) return;
                      for (unsigned w = 0; w < wanted_count; ++w) {
                        const unsigned i = wanted[w];
                        if (kTextMembers[i] != nullptr) {
                          CopyIntoRecord(record.text[i], (*track).*kTextMembers[i]);
                        } else {
                          WriteNumberField(*track, kTextFields[i], record.text[i],
                                           kEntryTextCapacity);
                        }
                      }
                      if (length) record.length = LengthSeconds(*track);
                    });
  block.filled = filled;
  return 1;
}

}  // namespace host
