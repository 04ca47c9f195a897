// The tag reader: tags and lengths from real files that the tests make and
// tag through TagLib, asked of the player the way the plug-in asks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>
#include <taglib/wavfile.h>

#include "host/player/player.h"
#include "platform/file.h"
#include "platform/message_loop.h"
#include "testing/player_messages.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

using namespace host::testing;

struct Tags {
  std::string artist, title, album, comment, genre;
  unsigned track = 0, year = 0;
};

TagLib::String Utf8(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }

void SetTags(TagLib::Tag* tag, const Tags& t) {
  tag->setArtist(Utf8(t.artist));
  tag->setTitle(Utf8(t.title));
  tag->setAlbum(Utf8(t.album));
  tag->setComment(Utf8(t.comment));
  tag->setGenre(Utf8(t.genre));
  tag->setTrack(t.track);
  tag->setYear(t.year);
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A mono 16-bit PCM WAV file of the given length, a quiet square wave.
std::string WavBytes(int milliseconds, std::uint32_t rate = 8000) {
  const std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
  const std::uint32_t data_size = samples * 2;
  std::string out = "RIFF";
  PutLe(out, 36 + data_size, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, rate, 4);
  PutLe(out, rate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);         // block align
  PutLe(out, 16, 2);        // bits per sample
  out += "data";
  PutLe(out, data_size, 4);
  for (std::uint32_t i = 0; i < samples; ++i) PutLe(out, (i / 20) % 2 ? 0x0100 : 0xFF00, 2);
  return out;
}

class TagReaderTest : public ::testing::Test {
 protected:
  TagReaderTest() : player_(loop_) { EXPECT_TRUE(scratch_.ok()) << "no scratch folder"; }

  HWND hwnd() const { return player_.main_window(); }

  std::string MakeWav(const std::string& name, int milliseconds, const Tags* tags) {
    const std::string path = scratch_ / name;
    EXPECT_TRUE(platform::WriteWholeFile(path.c_str(), WavBytes(milliseconds)));
    if (tags != nullptr) {
      TagLib::RIFF::WAV::File file(path.c_str());
      EXPECT_TRUE(file.isValid());
      SetTags(file.ID3v2Tag(), *tags);
      EXPECT_TRUE(file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers));
    }
    return path;
  }

  // A silent file in the format its extension names, made by sox, tagged by
  // TagLib.
  std::string MakeWithSox(const std::string& name, const char* seconds, const Tags& tags) {
    const std::string path = scratch_ / name;
    EXPECT_TRUE(testing_support::RunProgram(
        {"sox", "-n", "-r", "8000", "-c", "1", path, "trim", "0", seconds}))
        << "sox could not write " << path;
    TagLib::FileRef file(path.c_str());
    EXPECT_FALSE(file.isNull()) << path;
    if (!file.isNull()) {
      SetTags(file.tag(), tags);
      EXPECT_TRUE(file.save()) << path;
    }
    return path;
  }

  // Adds path to the playlist and asks every field of the entry by the name
  // the player gives for it, as a song page does.
  void ExpectEntry(const std::string& path, const Tags& t, int seconds) {
    AddFile(hwnd(), path);
    const std::string name = FileAt(hwnd(), Length(hwnd()) - 1);
    ASSERT_EQ(name, path);
    EXPECT_EQ(FieldOf(hwnd(), name, "artist"), t.artist);
    EXPECT_EQ(FieldOf(hwnd(), name, "title"), t.title);
    EXPECT_EQ(FieldOf(hwnd(), name, "album"), t.album);
    EXPECT_EQ(FieldOf(hwnd(), name, "comment"), t.comment);
    EXPECT_EQ(FieldOf(hwnd(), name, "genre"), t.genre);
    EXPECT_EQ(FieldOf(hwnd(), name, "track"), t.track ? std::to_string(t.track) : "");
    EXPECT_EQ(FieldOf(hwnd(), name, "year"), t.year ? std::to_string(t.year) : "");
    EXPECT_EQ(LengthOf(hwnd(), name), seconds);
  }

  platform::MessageLoop loop_;
  Player player_;
  testing_support::TempFolder scratch_{"quelvar-host"};
};

TEST_F(TagReaderTest, WavWithAnId3v2Tag) {
  const Tags tags{"Artist A", "Title & <Sign>", "Album", "A comment", "Jazz", 7, 1999};
  ExpectEntry(MakeWav("tagged.wav", 2500, &tags), tags, 2);
}

TEST_F(TagReaderTest, FlacAndOggVorbisWithNonAsciiNamesAndTags) {
  const Tags flac{"Bj\xC3\xB6rk", "J\xC3\xB3ga", "Homog\xC3\xA9nic", "", "\xCE\xA9 Pop", 3, 1997};
  ExpectEntry(MakeWithSox("Bj\xC3\xB6rk \xE2\x80\x93 J\xC3\xB3ga.flac", "3.2", flac), flac, 3);
  const Tags ogg{"Sigur R\xC3\xB3s",
                 "Hopp\xC3\xADpolla",
                 "Takk...",
                 "\xE6\x97\xA5\xE6\x9C\xAC",
                 "Post-rock",
                 12,
                 2005};
  ExpectEntry(MakeWithSox("takk \xC3\xA5.ogg", "1.5", ogg), ogg, 1);
}

// A song without a title tag is named after its file, so no row is blank.
TEST_F(TagReaderTest, AFileWithoutTagsIsTitledByItsNameAndHasItsLength) {
  Tags untagged;
  untagged.title = "plain";
  ExpectEntry(MakeWav("plain.wav", 4000, nullptr), untagged, 4);
  Tags artist_only{"Someone", "", "", "", "", 0, 0};
  const std::string path = MakeWav("01 Intro.wav", 1000, &artist_only);
  artist_only.title = "01 Intro";
  ExpectEntry(path, artist_only, 1);
}

TEST_F(TagReaderTest, FilesTagLibCannotReadStayEntriesWithTheirNameForATitleAndNoLength) {
  const std::string broken = scratch_ / "broken.mp3";
  ASSERT_TRUE(platform::WriteWholeFile(broken.c_str(), "this is no audio at all"));
  struct Case {
    std::string path;
    const char* title;
  };
  const Case cases[] = {{broken, "broken"},
                        {scratch_ / "missing.flac", "missing"},
                        {"http://radio.example/x", "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Tags tags;
    tags.title = c.title;
    ExpectEntry(c.path, tags, -1);
  }
  EXPECT_EQ(Length(hwnd()), 3);
}

TEST(TitleFromFileNameTest, IsTheNameWithoutFolderAndExtension) {
  struct Case {
    const char* path;
    const char* title;
  };
  const Case cases[] = {
      {"/music/01 Intro.flac", "01 Intro"},
      {"/music/a.b.mp3", "a.b"},  // only the last extension goes
      {"/music/no extension", "no extension"},
      {"/music/.intro", ".intro"},  // a hidden name is no extension
      {"/music.d/song", "song"},    // a folder's dot is not the name's
      {"relative.ogg", "relative"},
      {"http://radio.example/live.mp3", "live"},
      {"http://radio.example/", "http://radio.example/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleFromFileName(c.path), c.title) << c.path;
}

TEST_F(TagReaderTest, EachFileIsReadOnceAndKept) {
  const Tags first{"First", "One", "", "", "", 1, 0};
  const std::string path = MakeWav("kept.wav", 1000, &first);
  AddFile(hwnd(), path);
  EXPECT_EQ(FieldOf(hwnd(), path, "artist"), "First");

  // Changed on disk after the first question: the player answers what it read.
  const Tags second{"Second", "Two", "", "", "", 2, 0};
  TagLib::RIFF::WAV::File file(path.c_str());
  SetTags(file.ID3v2Tag(), second);
  ASSERT_TRUE(file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers));
  EXPECT_EQ(FieldOf(hwnd(), path, "artist"), "First");
  EXPECT_EQ(FieldOf(hwnd(), path, "track"), "1");

  // Another name is another file, read fresh.
  const std::string copy = scratch_ / "copy.wav";
  std::filesystem::copy_file(path, copy);
  EXPECT_EQ(FieldOf(hwnd(), copy, "artist"), "Second");
}

TEST_F(TagReaderTest, TheFieldIsCutToTheBufferBetweenCharacters) {
  const Tags tags{"Bj\xC3\xB6rk", "", "", "", "", 0, 0};
  const std::string path = MakeWav("cut.wav", 1000, &tags);
  struct Case {
    std::size_t retlen;
    const char* expected;
  };
  const Case cases[] = {{1, ""},
                        {2, "B"},
                        {3, "Bj"},
                        {4, "Bj"},
                        {5, "Bj\xC3\xB6"},
                        {7, "Bj\xC3\xB6rk"},
                        {255, "Bj\xC3\xB6rk"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FieldOf(hwnd(), path, "artist", c.retlen), c.expected) << c.retlen;
  }
  // Field names are matched without regard to case; an unknown one gives the
  // empty text and the result 0.
  EXPECT_EQ(FieldOf(hwnd(), path, "ARTIST"), "Bj\xC3\xB6rk");
  EXPECT_EQ(FieldOf(hwnd(), path, "bitrate"), "");
  char buffer[8] = "keep";
  extendedFileInfoStruct unknown{path.c_str(), "bitrate", buffer, sizeof buffer};
  EXPECT_EQ(Op(hwnd(), IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&unknown)), 0);
  extendedFileInfoStruct no_buffer{path.c_str(), "artist", nullptr, 255};
  EXPECT_EQ(Op(hwnd(), IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&no_buffer)), 0);
  EXPECT_EQ(Op(hwnd(), IPC_GET_EXTENDED_FILE_INFO, 0), 0);
}

TEST_F(TagReaderTest, BasicInfoFillsATitleWhenAsked) {
  const Tags tags{"Artist", "Song", "", "", "", 0, 0};
  const std::string path = MakeWav("titled.wav", 1000, &tags);
  char title[10];
  basicFileInfoStruct info{path.c_str(), 0, 0, title, sizeof title};
  Op(hwnd(), IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&info));
  EXPECT_EQ(info.length, 1);
  EXPECT_STREQ(title, "Artist - ");  // cut to the buffer
}

}  // namespace
}  // namespace host
