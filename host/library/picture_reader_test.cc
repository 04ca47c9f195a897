// Pictures of real files made by sox and tagged by TagLib: embedded ones
// (FLAC, Ogg Vorbis), the front cover first, the folder's cover otherwise,
// the type told by the bytes, and the size cap.
#include "host/library/picture_reader.h"

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/library/art_cache.h"
#include "testing/file_contents.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

// The first bytes set the type and the rest is filler. The sizes matter to the caps below: the
// JPEG has 8 bytes, the PNG 11, the GIF 10 and the WebP 16.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg";
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "png";
const std::string kGif = "GIF89a gif";
// The explicit length keeps the NUL bytes; without it the string would end after "RIFF".
const std::string kWebp = std::string("RIFF\0\0\0\0WEBPVP8 ", 16);

TEST(SniffImageType, KnowsTheTypesByTheirFirstBytes) {
  const std::pair<std::string, const char*> cases[] = {
      {kJpeg, "image/jpeg"},   {kPng, "image/png"},   {kGif, "image/gif"},
      {"GIF87a", "image/gif"}, {kWebp, "image/webp"}, {"RIFF\0\0\0\0WAVE", nullptr},
      {"<svg>", nullptr},      {"", nullptr},         {"\xFF\xD8", nullptr},
  };
  for (const auto& [bytes, type] : cases) {
    SCOPED_TRACE(bytes);
    const char* found = SniffImageType(bytes);
    if (type == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      // Compares the text, since equal literals need not share an address.
      EXPECT_STREQ(found, type);
    }
  }
}

// Returns a bare pointer because TagLib's addPicture takes ownership; the caller must not delete
// it.
TagLib::FLAC::Picture* NewPicture(const std::string& bytes, TagLib::FLAC::Picture::Type type) {
  auto* picture = new TagLib::FLAC::Picture;
  picture->setType(type);
  picture->setMimeType("image/jpeg");  // the tag's word, which counts for nothing
  picture->setData(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
  return picture;
}

class PictureReaderTest : public ::testing::Test {
 protected:
  std::string Song(const std::string& name) {
    const std::string path = folder_.path() + name;
    // sox picks the file format from the extension of the path. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(testing_support::RunProgram(
        {"sox", "-q", "-n", "-r", "8000", "-c", "1", path, "synth", "0.2", "sine", "440"}));
    return path;
  }
  testing_support::TempFolder folder_{"quelvar-pictures"};
};

TEST_F(PictureReaderTest, EmbeddedPicturesTheFrontCoverFirstOfKnownTypeUnderTheCap) {
  const std::string flac = Song("a.flac");
  {
    // The inner block closes the file before ReadPicture opens it again.
    TagLib::FLAC::File file(flac.c_str());
    file.addPicture(NewPicture(kGif, TagLib::FLAC::Picture::BackCover));
    // Marked as a front cover but of no known type, and placed before the PNG, so that taking the
    // first front cover unchecked would fail the test.
    file.addPicture(NewPicture("not an image", TagLib::FLAC::Picture::FrontCover));
    file.addPicture(NewPicture(kPng, TagLib::FLAC::Picture::FrontCover));
    ASSERT_TRUE(file.save());
  }
  std::optional<Picture> picture = ReadPicture(flac, 1024);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bytes, kPng);
  EXPECT_STREQ(picture->mime_type, "image/png");
  // Past the cap the front cover is passed over for the next that fits.
  picture = ReadPicture(flac, kPng.size() - 1);
  ASSERT_TRUE(picture);
  // The cap is 10 here: the 11-byte PNG is over it, while the 10-byte GIF fits exactly, since a
  // size equal to the cap still counts.
  EXPECT_EQ(picture->bytes, kGif);

  const std::string ogg = Song("b.ogg");
  {
    TagLib::Ogg::Vorbis::File file(ogg.c_str());
    ASSERT_TRUE(file.isValid());
    file.tag()->addPicture(NewPicture(kJpeg, TagLib::FLAC::Picture::FrontCover));
    ASSERT_TRUE(file.save());
  }
  picture = ReadPicture(ogg, 1024);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bytes, kJpeg);
  EXPECT_STREQ(picture->mime_type, "image/jpeg");
}

// sox here writes no MP3, so the file is twenty silent MPEG frames made by
// hand, which TagLib takes for MP3, with an ID3v2 tag holding the pictures.
TEST_F(PictureReaderTest, Mp3PicturesAreTheId3v2Frames) {
  const std::string path = folder_.path() + "d.mp3";
  std::string frames;
  // Each frame is 4 header bytes and 413 zero bytes, 417 in all, laid end to end so that the next
  // header follows directly.
  for (int i = 0; i < 20; ++i)
    frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
  ASSERT_TRUE(testing_support::WriteFile(path, frames));
  {
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.isValid());
    // The artist picture goes in first, so the PNG can win only by its type and not by its place.
    for (const auto& [bytes, type] :
         {std::pair{kGif, TagLib::ID3v2::AttachedPictureFrame::Artist},
          std::pair{kPng, TagLib::ID3v2::AttachedPictureFrame::FrontCover}}) {
      auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
      frame->setType(type);
      frame->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
      // Passing true creates the tag on the first round; the second round adds to the same one.
      // The tag takes ownership of the frame.
      file.ID3v2Tag(true)->addFrame(frame);
    }
    ASSERT_TRUE(file.save());
  }
  const std::optional<Picture> picture = ReadPicture(path, 1024);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bytes, kPng);
  EXPECT_STREQ(picture->mime_type, "image/png");
}

// The images are added from the lowest rank to the highest, so each new one must displace the one
// found before it. Mixed letter case in the names and several extensions are covered along the
// way.
TEST_F(PictureReaderTest, TheFoldersCoverThenFolderThenFrontInAnyCase) {
  const std::string song = Song("c.flac");
  EXPECT_FALSE(ReadPicture(song, 1024));
  ASSERT_TRUE(testing_support::WriteFile(folder_.path() + "FRONT.webp", kWebp));
  EXPECT_EQ(ReadPicture(song, 1024)->bytes, kWebp);
  ASSERT_TRUE(testing_support::WriteFile(folder_.path() + "folder.gif", kGif));
  EXPECT_EQ(ReadPicture(song, 1024)->bytes, kGif);
  // 48 bytes, so the cap of 20 below rules it out and leaves the 10-byte GIF.
  const std::string big_jpeg = kJpeg + std::string(40, 'j');
  ASSERT_TRUE(testing_support::WriteFile(folder_.path() + "Cover.jpeg", big_jpeg));
  EXPECT_EQ(ReadPicture(song, 1024)->bytes, big_jpeg);
  // A cover too large, or not an image whatever its name, is passed over.
  std::optional<Picture> under_cap = ReadPicture(song, 20);
  ASSERT_TRUE(under_cap);
  EXPECT_EQ(under_cap->bytes, kGif);
  // All three images are larger than 5 bytes.
  EXPECT_FALSE(ReadPicture(song, 5));
  ASSERT_TRUE(testing_support::WriteFile(folder_.path() + "cover.png", "<html>"));
  // Both files are named cover and share a rank, so the JPEG must win whichever the directory
  // lists first.
  EXPECT_EQ(ReadPicture(song, 1024)->bytes, big_jpeg);
  // Other names and extensions are not covers.
  const std::string alone = folder_.path() + "alone/";
  std::filesystem::create_directory(alone);
  ASSERT_TRUE(testing_support::WriteFile(alone + "cover.txt", kPng));
  ASSERT_TRUE(testing_support::WriteFile(alone + "covers.png", kPng));
  // The song itself does not exist: its tags give nothing, and its path still names the folder to
  // search.
  EXPECT_FALSE(ReadPicture(alone + "x.flac", 1024));
}

TEST(ArtCacheTest, ReadsOnceKeepsWithinItsCapAndNotifies) {
  // Atomic because the cache may call back from another thread. Both are declared before the
  // cache, so they outlive it and its callbacks.
  std::atomic<int> reads{0};
  std::atomic<int> notices{0};
  ArtCache cache(
      [&](const std::string& path) -> std::optional<Picture> {
        ++reads;
        if (path == "none") return std::nullopt;
        // 100 bytes of the path's first letter, so the contents show which path was read and the
        // kept sizes are easy to add up.
        return Picture{std::string(100, path[0]), "image/png"};
      },
      [&] { ++notices; }, /*max_kept_bytes=*/250);
  const auto wait_for = [&](const std::string& path) {
    // Gives up after 500 tries 2 ms apart, about a second, and returns a default Found so that a
    // stuck read fails the test instead of hanging it.
    for (int i = 0; i < 500; ++i) {
      const ArtCache::Found found = cache.Find(path);
      if (found.status != ArtCache::Availability::kPending) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ArtCache::Found{};
  };
  // The first Find has nothing to show yet and reports the picture as pending.
  EXPECT_EQ(cache.Find("a").status, ArtCache::Availability::kPending);
  const ArtCache::Found a = wait_for("a");
  ASSERT_EQ(a.status, ArtCache::Availability::kReady);
  EXPECT_EQ(a.picture->bytes, std::string(100, 'a'));
  EXPECT_GE(notices.load(), 1);
  EXPECT_EQ(wait_for("none").status, ArtCache::Availability::kNone);
  EXPECT_EQ(wait_for("a").stamp, a.stamp);
  // One read for "a" and one for "none", although "a" was asked for several times.
  EXPECT_EQ(reads.load(), 2) << "a picture found is not read again";
  EXPECT_NE(wait_for("b").stamp, a.stamp);
  wait_for("c");
  // Three of 100 bytes are past the cap of 250: the oldest went.
  EXPECT_LE(cache.kept_bytes(), 250u);
  // Pending again, not ready, shows that "a" was really dropped and has to be read anew.
  EXPECT_EQ(cache.Find("a").status, ArtCache::Availability::kPending);
}

}  // namespace
}  // namespace host
