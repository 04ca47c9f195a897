/*
 * Collects possible cover images for a song and picks one by a single rule, whichever source they
 * came from. ReadPicture gathers what the tags hold and lets Choose pick; only when that gives
 * nothing are the images beside the song gathered and put through the same choice. Both sources
 * hand over copied bytes with a front-cover mark, so nothing refers to a TagLib file after it
 * closes. The image type comes from the bytes alone.
 */
#include "host/library/picture_reader.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/text.h"

namespace host {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  // The length test comes first because the subtraction below would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() &&
         platform::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// The candidates in order, the front cover first: what the tags call it.
struct Candidate {
  bool front;
  std::string bytes;
};

std::optional<Picture> Choose(std::vector<Candidate> candidates, std::size_t max_bytes) {
  // The first pass takes only front covers, the second takes whatever fits. With a 10-byte back
  // GIF and an 11-byte front PNG, a cap of 1024 gives the PNG in pass 0; a cap of 10 rules it out,
  // and pass 1 gives the GIF. Within a pass the order of the candidates decides.
  for (int pass = 0; pass < 2; ++pass) {
    for (Candidate& candidate : candidates) {
      if (pass == 0 && !candidate.front) continue;
      if (candidate.bytes.size() > max_bytes) continue;
      const char* type = SniffImageType(candidate.bytes);
      if (type == nullptr) continue;
      return Picture{std::move(candidate.bytes), type};
    }
  }
  return std::nullopt;
}

// The length is passed on because image data holds NUL bytes.
std::string Bytes(const TagLib::ByteVector& data) { return std::string(data.data(), data.size()); }

void AddId3v2(TagLib::ID3v2::Tag* tag, std::vector<Candidate>& out) {
  if (tag == nullptr) return;
  for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    // A frame can carry the APIC id without being parsed as a picture; the cast gives null for it.
    auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (picture == nullptr) continue;
    out.push_back({picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover,
                   Bytes(picture->picture())});
  }
}

void AddFlacPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures,
                     std::vector<Candidate>& out) {
  for (const TagLib::FLAC::Picture* picture : pictures) {
    out.push_back({picture->type() == TagLib::FLAC::Picture::FrontCover, Bytes(picture->data())});
  }
}

void AddXiph(TagLib::Ogg::XiphComment* comment, std::vector<Candidate>& out) {
  if (comment != nullptr) AddFlacPictures(comment->pictureList(), out);
}

std::vector<Candidate> Embedded(const std::string& path) {
  std::vector<Candidate> out;
  const char* name = path.c_str();
  if (EndsWithNoCase(path, ".mp3")) {
    // The second argument turns off reading the audio properties, which are not needed here. An
    // invalid file adds no candidates, so the search moves on to the folder.
    TagLib::MPEG::File file(name, false);
    if (file.isValid()) AddId3v2(file.ID3v2Tag(false), out);
  } else if (EndsWithNoCase(path, ".flac")) {
    TagLib::FLAC::File file(name, false);
    if (file.isValid()) {
      // The file's own picture blocks go before those in its Xiph comment, so they win between
      // equals.
      AddFlacPictures(file.pictureList(), out);
      AddXiph(file.xiphComment(false), out);
    }
  } else if (EndsWithNoCase(path, ".ogg") || EndsWithNoCase(path, ".oga")) {
    TagLib::Ogg::Vorbis::File file(name, false);
    if (file.isValid()) AddXiph(file.tag(), out);
  } else if (EndsWithNoCase(path, ".opus")) {
    TagLib::Ogg::Opus::File file(name, false);
    if (file.isValid()) AddXiph(file.tag(), out);
  } else if (EndsWithNoCase(path, ".m4a") || EndsWithNoCase(path, ".mp4") ||
             EndsWithNoCase(path, ".aac")) {
    TagLib::MP4::File file(name, false);
    if (file.isValid() && file.tag() != nullptr && file.tag()->contains("covr")) {
      for (const TagLib::MP4::CoverArt& art : file.tag()->item("covr").toCoverArtList()) {
        // MP4 cover art carries no picture role, so each one counts as a front cover and their
        // stored order decides.
        out.push_back({true, Bytes(art.data())});
      }
    }
  }
  return out;
}

// cover.*, folder.*, front.* beside the song, in that order of names.
std::vector<Candidate> InFolder(const std::string& path, std::size_t max_bytes) {
  std::vector<Candidate> out;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // Directory order is unspecified, so paths are sorted into one list per name: 0 for cover, 1 for
  // folder, 2 for front.
  std::vector<std::filesystem::path> found[3];
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string stem = entry.path().stem().string();
    const std::string extension = entry.path().extension().string();
    bool image = false;
    for (const char* known : {".jpg", ".jpeg", ".png", ".gif", ".webp"}) {
      image = image || platform::EqualsNoCase(extension, known);
    }
    if (!image) continue;
    const char* names[] = {"cover", "folder", "front"};
    for (int i = 0; i < 3; ++i) {
      if (platform::EqualsNoCase(stem, names[i])) found[i].push_back(entry.path());
    }
  }
  for (const auto& paths : found) {
    for (const auto& image : paths) {
      // The size is checked before reading, so an oversized image is never loaded.
      const auto size = std::filesystem::file_size(image, error);
      if (error || size > max_bytes) continue;
      std::ifstream in(image, std::ios::binary);
      std::string bytes(static_cast<std::size_t>(size), '\0');
      if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) continue;
      out.push_back({true, std::move(bytes)});
    }
  }
  return out;
}

}  // namespace

const char* SniffImageType(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "image/gif";
  // Bytes 4 to 7 of a RIFF file hold its size, and the format name follows at 8, so at least 12
  // bytes are needed. RIFF alone proves nothing: WAV files begin with it too.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  return nullptr;
}

std::optional<Picture> ReadPicture(const std::string& path, std::size_t max_bytes) {
  // A back cover in the tags therefore wins over a cover.jpg in the folder.
  if (auto picture = Choose(Embedded(path), max_bytes)) return picture;
  return Choose(InFolder(path, max_bytes), max_bytes);
}

}  // namespace host
