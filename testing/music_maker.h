// Test support: real tagged audio files for the library's tests and bench.
// One short file per format is made once (WAV by hand, FLAC and Ogg Vorbis
// by sox); every file after is a copy of it tagged through TagLib, so a
// library of thousands takes seconds to make.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

#include "testing/sound_check.h"

namespace host::testing {

struct SongTags {
  std::string artist, album_artist, album, title, genre;
  unsigned track = 0, disc = 0, year = 0;
};

class MusicMaker {
 public:
  // Templates go into scratch (a folder that exists).
  explicit MusicMaker(std::filesystem::path scratch) : scratch_(std::move(scratch)) {}

  // Writes path (its folder made) in the format its extension names (wav,
  // flac or ogg), tagged with tags when given; false when it cannot.
  bool Make(const std::filesystem::path& path, const SongTags* tags) {
    const std::string ext = path.extension().string().substr(1);
    const std::string& bytes = Template(ext);
    if (bytes.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) return false;
    }
    return tags == nullptr || Tag(path, *tags);
  }

  // Tags an existing file anew.
  static bool Tag(const std::filesystem::path& path, const SongTags& t) {
    TagLib::FileRef file(path.c_str());
    if (file.isNull() || file.tag() == nullptr) return false;
    TagLib::Tag* tag = file.tag();
    tag->setArtist(Utf8(t.artist));
    tag->setTitle(Utf8(t.title));
    tag->setAlbum(Utf8(t.album));
    tag->setGenre(Utf8(t.genre));
    tag->setTrack(t.track);
    tag->setYear(t.year);
    if (!t.album_artist.empty() || t.disc != 0) {
      TagLib::PropertyMap properties = file.file()->properties();
      if (!t.album_artist.empty()) properties.replace("ALBUMARTIST", Utf8(t.album_artist));
      if (t.disc != 0) properties.replace("DISCNUMBER", Utf8(std::to_string(t.disc)));
      file.file()->setProperties(properties);
    }
    return file.save();
  }

 private:
  static TagLib::String Utf8(const std::string& s) {
    return TagLib::String(s, TagLib::String::UTF8);
  }

  static void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }

  // A tenth of a second of 8 kHz mono 16-bit PCM.
  static std::string WavBytes() {
    const std::uint32_t samples = 800, data_size = samples * 2;
    std::string out = "RIFF";
    PutLe(out, 36 + data_size, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, 8000, 4);
    PutLe(out, 16000, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, data_size, 4);
    for (std::uint32_t i = 0; i < samples; ++i) PutLe(out, (i / 20) % 2 ? 0x0100 : 0xFF00, 2);
    return out;
  }

  const std::string& Template(const std::string& ext) {
    std::string& bytes = templates_[ext];
    if (!bytes.empty()) return bytes;
    if (ext == "wav") {
      bytes = WavBytes();
      return bytes;
    }
    const std::string path = (scratch_ / ("template." + ext)).string();
    if (!testing_support::RunProgram(
            {"sox", "-n", "-r", "8000", "-c", "1", path, "trim", "0", "0.1"}))
      return bytes;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return bytes;
  }

  std::filesystem::path scratch_;
  std::map<std::string, std::string> templates_;
};

}  // namespace host::testing
