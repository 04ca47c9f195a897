#include "host/desktop/art_image.h"

#include <FL/Fl_Image.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>

#include <climits>

namespace {

// FLTK 1.3 reads a JPEG from memory without its length, to the end-of-image
// marker: a cut or broken file would be read past its end. Ending markers
// appended stop the decoder there, whatever the file holds.
std::string WithEndMarkers(const std::string& bytes) {
  std::string padded = bytes;
  for (int i = 0; i < 64; ++i) padded.append("\xFF\xD9");
  return padded;
}

}  // namespace

std::unique_ptr<Fl_Image> DecodeArt(std::string_view mime_type, const std::string& bytes,
                                    int size) {
  if (bytes.empty() || bytes.size() > INT_MAX / 2 || size <= 0) return nullptr;
  std::unique_ptr<Fl_Image> image;
  if (mime_type == "image/png") {
    image = std::make_unique<Fl_PNG_Image>("art",
                                           reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()));
  } else if (mime_type == "image/jpeg") {
    const std::string padded = WithEndMarkers(bytes);
    image = std::make_unique<Fl_JPEG_Image>("art",
                                            reinterpret_cast<const unsigned char*>(padded.data()));
  } else {
    return nullptr;
  }
  if (image->fail() != 0 || image->w() <= 0 || image->h() <= 0) return nullptr;
  // The longer side fits the box.
  const int w = image->w() >= image->h() ? size : size * image->w() / image->h();
  const int h = image->h() >= image->w() ? size : size * image->h() / image->w();
  return std::unique_ptr<Fl_Image>(image->copy(w > 0 ? w : 1, h > 0 ? h : 1));
}
