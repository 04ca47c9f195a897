#include "host/library/tag_reader.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

#include "host/library/playlist_file.h"
#include "platform/file.h"

namespace host {

namespace {

TrackInfo ReadTags(const std::string& path) {
  TrackInfo info;
  // Streams are not files: asking TagLib would only look for a file with a
  // URL for a name. Folders and devices are no songs either.
  if (IsUrl(path) || platform::StatPath(path.c_str()) != platform::PathKind::kFile) return info;
  const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
  if (file.isNull()) return info;
  if (const TagLib::Tag* tag = file.tag()) {
    info.artist = tag->artist().to8Bit(true);
    info.title = tag->title().to8Bit(true);
    info.album = tag->album().to8Bit(true);
    info.comment = tag->comment().to8Bit(true);
    info.genre = tag->genre().to8Bit(true);
    info.track = tag->track();
    info.year = tag->year();
    // The album artist and the disc have no place of their own in TagLib's
    // common tag; every format names them so in its properties.
    const TagLib::PropertyMap names = file.file()->properties();
    const auto album_artist = names.find("ALBUMARTIST");
    if (album_artist != names.end() && !album_artist->second.isEmpty()) {
      info.album_artist = album_artist->second.front().to8Bit(true);
    }
    const auto disc = names.find("DISCNUMBER");
    if (disc != names.end() && !disc->second.isEmpty()) {
      const int number = disc->second.front().toInt();  // "2/3" reads as 2
      info.disc = number > 0 ? static_cast<unsigned>(number) : 0;
    }
  }
  // A file in which TagLib found no audio stream (no sample rate) has no
  // length it can tell, even where TagLib reports 0.
  const TagLib::AudioProperties* properties = file.audioProperties();
  if (properties != nullptr && properties->sampleRate() > 0 &&
      properties->lengthInMilliseconds() >= 0) {
    info.length_ms = properties->lengthInMilliseconds();
  }
  return info;
}

}  // namespace

TrackInfo ReadTrackInfo(const std::string& path) {
  TrackInfo info = ReadTags(path);
  if (info.title.empty()) info.title = TitleFromFileName(path);
  return info;
}

std::string TitleFromFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::string(path);
  const std::size_t dot = name.find_last_of('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace host
