// The picture of a song: the one its file embeds, else a cover image in its
// folder. Reads files: call it on a worker, never on the player's thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct Picture {
  std::string bytes;
  const char* mime_type = "";  // a static text: "image/jpeg", "image/png", ...
};

// The image type its first bytes show (JPEG, PNG, GIF, WebP), or null for
// anything else: a name or a tag's word for the type is not taken on trust.
const char* SniffImageType(std::string_view bytes);

// The picture embedded in the file at path (MP3 ID3v2 APIC, FLAC pictures,
// Ogg METADATA_BLOCK_PICTURE, MP4 covr; a front cover before any other),
// else the first of cover, folder and front (with the extension jpg, jpeg,
// png, gif or webp, in any letter case) in the file's folder. Only a picture
// of a known type (SniffImageType) and at most max_bytes counts; a larger
// one is passed over for the next. Nothing when there is none.
std::optional<Picture> ReadPicture(const std::string& path, std::size_t max_bytes);

}  // namespace host
