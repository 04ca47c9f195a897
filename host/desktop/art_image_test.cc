// The window's picture from real PNG and JPEG files (made by ImageMagick):
// decoded and scaled to the box keeping their shape; other types, broken
// and cut files give none, and a cut JPEG is never read past its end.
#include "host/desktop/art_image.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <string>

#include "testing/file_contents.h"
#include "testing/sound_check.h"
#include "testing/temp_folder.h"

namespace {

class ArtImageTest : public ::testing::Test {
 protected:
  // A picture of w x h of the given format, its bytes.
  std::string Picture(const std::string& format, int w, int h) {
    const std::string path = folder_.path() + "p." + format;
    EXPECT_TRUE(testing_support::RunProgram(
        {"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "xc:#3366cc", path}));
    return testing_support::ReadFile(path);
  }
  testing_support::TempFolder folder_{"quelvar-art-image"};
};

TEST_F(ArtImageTest, PngAndJpegAreScaledToTheBoxKeepingTheirShape) {
  const struct {
    const char* format;
    const char* type;
    int w, h;
    int shown_w, shown_h;
  } cases[] = {
      {"png", "image/png", 40, 20, 24, 12},
      {"jpg", "image/jpeg", 30, 60, 12, 24},
      {"png", "image/png", 10, 10, 24, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string bytes = Picture(c.format, c.w, c.h);
    ASSERT_FALSE(bytes.empty());
    std::unique_ptr<Fl_Image> image = DecodeArt(c.type, bytes, 24);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w(), c.shown_w);
    EXPECT_EQ(image->h(), c.shown_h);
  }
}

TEST_F(ArtImageTest, OtherTypesAndBrokenBytesGiveNone) {
  const std::string png = Picture("png", 8, 8);
  const std::string jpeg = Picture("jpg", 8, 8);
  EXPECT_EQ(DecodeArt("image/gif", Picture("gif", 8, 8), 24), nullptr);
  EXPECT_EQ(DecodeArt("image/png", "not a png at all", 24), nullptr);
  EXPECT_EQ(DecodeArt("image/png", png.substr(0, png.size() / 2), 24), nullptr);
  EXPECT_EQ(DecodeArt("image/png", "", 24), nullptr);
  EXPECT_EQ(DecodeArt("image/jpeg", std::string("\xFF\xD8\xFF", 3), 24), nullptr);
  // A JPEG cut short decodes to what it holds, or to none; it is not read
  // past its end (the address sanitizer's build would say so).
  const std::unique_ptr<Fl_Image> cut =
      DecodeArt("image/jpeg", jpeg.substr(0, jpeg.size() / 2), 24);
  if (cut != nullptr) {
    EXPECT_LE(cut->w(), 24);
  }
  EXPECT_EQ(DecodeArt("image/png", png, 0), nullptr);
}

}  // namespace

// FLTK 1.3's JPEG reader from memory never frees the small source record it
// makes for each picture (72 bytes); the leak checker of a sanitized build
// is told it is the toolkit's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:Fl_JPEG_Image::Fl_JPEG_Image\n";
}
